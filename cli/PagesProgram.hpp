#pragma once
// The page commands (sheet, play) need Qt's fonts, painting and printing;
// loading those libraries costs a process tens of milliseconds before main,
// so they live in a program of their own, marvisten-cli-pages, installed
// beside marvisten-cli. convert, which is run over and over in pipelines,
// starts without them.

namespace cli {

/// The page program's file name, looked for in marvisten-cli's own folder.
inline constexpr const char* kPagesProgram = "marvisten-cli-pages";

/// Replaces this process with the page program, handing it argv unchanged
/// (argv[1] is the command). Returns only when that fails, with a message
/// on standard error and kFailure.
int runPagesProgram(char** argv);

} // namespace cli
