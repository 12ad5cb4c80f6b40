#pragma once
// How every command of marvisten-cli reads its arguments, the way GNU tools
// do: short options ("-t none", "-tnone"), long ones ("--tone none",
// "--tone=none"), options before or after the file, "--" ending the options,
// "-" an argument like any other (standard input). Every command also takes
// -h/--help and -V/--version. Messages name an option as it was typed.
// Without Qt, so that convert starts without it.

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

/// An option that takes a value.
struct Option {
    char shortName = 0;        ///< 0 when it has only the long form
    std::string_view longName; ///< without the leading "--"
    /// Takes the option's value; false when it is not one of the option's
    /// values. Called again for an option given twice: the last one holds.
    std::function<bool(const std::string& value)> take;
};

/// For an option's take: stores the choice named value into out; false when
/// value names none. pickValue("off", {{"on", true}, {"off", false}}, flag)
/// sets flag to false.
template <typename T>
bool pickValue(std::string_view value, std::initializer_list<std::pair<const char*, T>> choices, T& out)
{
    for (const auto& [name, choice] : choices) {
        if (value == name) {
            out = choice;
            return true;
        }
    }
    return false;
}

/// Reads args (those after the command's name) for `command` ("convert"):
/// every option's value goes to its take, and the other arguments, in order,
/// to operands. Returns the exit status when the command is already done:
/// 0 once the help (given) or the version is printed on standard output, or
/// kUsageError once a wrong option or value is reported on standard error.
/// With options {{'n', "per-line", ...}}, the args {"a.txt", "--per-line=0"}
/// report "marvisten-cli convert: invalid value '0' for option '--per-line'"
/// when take refuses "0"; {"-n", "3", "a.txt"} give the operands {"a.txt"}.
std::optional<int> parseArguments(std::string_view command, std::string_view help, std::span<const Option> options,
                                  const std::vector<std::string>& args, std::vector<std::string>& operands);

/// parseArguments for a command that reads at most one input file: the
/// operand goes to file (left unset without one); a second operand is
/// reported as "more than one input file: 'b'".
std::optional<int> parseArguments(std::string_view command, std::string_view help, std::span<const Option> options,
                                  const std::vector<std::string>& args, std::optional<std::string>& file);

/// "marvisten-cli 1.2.0" and a line end.
std::string versionText();

} // namespace cli
