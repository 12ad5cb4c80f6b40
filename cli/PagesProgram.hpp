#pragma once
// The page commands (sheet, play) need Qt's fonts, painting and printing;
// loading those libraries costs a process tens of milliseconds before main,
// so they live in a program of their own, marvisten-cli-pages. convert, which
// is run over and over in pipelines, starts without them.

namespace cli {

/// The page program's file name.
inline constexpr const char* kPagesProgram = "marvisten-cli-pages";

/// Replaces this process with the page program, handing it argv unchanged
/// (argv[1] is the command). The program is looked for beside marvisten-cli
/// (the build tree), then in the installed layout's private folder, given
/// relative to marvisten-cli's folder (MARVISTEN_PAGES_FOLDER, which the
/// install rules in packaging/CMakeLists.txt set, e.g. "../lib/marvisten" for
/// /usr/bin and /usr/lib/marvisten). Returns only when that fails, with a
/// message on standard error and kFailure.
int runPagesProgram(char** argv);

} // namespace cli
