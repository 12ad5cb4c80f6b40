/*
 * Parses a command's arguments GNU style, handing each option's value to its callback and
 * collecting the other arguments as operands. ArgumentReader walks args once with a shared cursor,
 * next_: read sends each argument to readLong or readShort, and take may move the cursor on to use
 * the next argument as a value. Every usage mistake goes through wrong, which prints it and makes
 * read return false. A help or version request stops reading at once and is kept in builtin_.
 * parseArguments turns that outcome into an exit status or nullopt, and its second overload allows
 * at most one operand.
 */
#include "cli/CommandLine.hpp"

#include "cli/ExitStatus.hpp"

#include <iostream>

namespace cli {
namespace {

enum class Builtin { None, Help, Version };

class ArgumentReader {
public:
    ArgumentReader(std::string_view command, std::span<const Option> options, const std::vector<std::string>& args)
        : command_(command)
        , options_(options)
        , args_(args)
    {
    }

    // Reads all arguments; false after a usage message.
    bool read(std::vector<std::string>& operands)
    {
        // next_ is a member rather than a loop variable because take also advances it when it uses
        // the following argument as a value.
        for (next_ = 0; next_ < args_.size();) {
            const std::string& arg = args_[next_++];
            bool ok = true;
            // Everything after "--" is an operand, even when it starts with '-': {"--", "-x"}
            // gives the operands {"-x"}.
            if (arg == "--") {
                operands.insert(operands.end(), args_.begin() + std::ptrdiff_t(next_), args_.end());
                break;
            }
            // The long test must come first, since "--tone" also starts with '-'. A lone "-" fails
            // the size test, so it is kept as an operand.
            if (arg.starts_with("--"))
                ok = readLong(arg);
            else if (arg.size() > 1 && arg.front() == '-')
                ok = readShort(arg);
            else
                operands.push_back(arg);
            if (!ok)
                return false;
            // Help and version answer at once, whatever else was given.
            if (builtin_ != Builtin::None)
                return true;
        }
        return true;
    }

    Builtin builtin() const { return builtin_; }

private:
    // "--name", "--name=value" or "--name value".
    bool readLong(const std::string& arg)
    {
        // For "--tone=none", equals is 6, written is "--tone" and name is "tone". Without '=',
        // substr keeps the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string written = arg.substr(0, equals);
        const std::string_view name = std::string_view(written).substr(2);
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt : std::optional(arg.substr(equals + 1));
        // help and version are matched before the table, so an Option with either long name can
        // never be reached that way.
        if (name == "help" || name == "version") {
            if (attached)
                return wrong("option '" + written + "' takes no value");
            builtin_ = name == "help" ? Builtin::Help : Builtin::Version;
            return true;
        }
        for (const Option& option : options_) {
            if (option.longName == name)
                return take(option, written, attached);
        }
        return wrong("unknown option '" + written + "'");
    }

    // "-x", "-xVALUE" or "-x VALUE"; "-hV" as two options.
    bool readShort(const std::string& arg)
    {
        // For "-n3", at is 1, name is 'n' and "3" is attached. For a bare "-n", take reads the
        // next argument instead.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const char name = arg[at];
            const std::string written = std::string("-") + name;
            if (name == 'h' || name == 'V') {
                builtin_ = name == 'h' ? Builtin::Help : Builtin::Version;
                return true;
            }
            for (const Option& option : options_) {
                if (option.shortName == name) {
                    const bool attached = at + 1 < arg.size();
                    return take(option, written, attached ? std::optional(arg.substr(at + 1)) : std::nullopt);
                }
            }
            return wrong("unknown option '" + written + "'");
        }
        return true;
    }

    // Without an attached value, the next argument is taken whatever it looks like, so "-o -x"
    // gives -o the value "-x".
    bool take(const Option& option, const std::string& written, const std::optional<std::string>& attached)
    {
        std::string value;
        if (attached)
            value = *attached;
        else if (next_ < args_.size())
            value = args_[next_++];
        else
            return wrong("option '" + written + "' needs a value");
        if (!option.take(value))
            return wrong("invalid value '" + value + "' for option '" + written + "'");
        return true;
    }

    // The message is printed here, once per failure; the other methods only pass false along.
    bool wrong(const std::string& message) const
    {
        usageError(command_, message);
        return false;
    }

    std::string_view command_;
    std::span<const Option> options_;
    // Held by reference, so the reader must not outlive the vector it was given.
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    Builtin builtin_ = Builtin::None;
};

} // namespace

// Operands gathered before a failure or a builtin stay in operands; the second overload reads them
// only when nullopt comes back.
std::optional<int> parseArguments(std::string_view command, std::string_view help, std::span<const Option> options,
                                  const std::vector<std::string>& args, std::vector<std::string>& operands)
{
    ArgumentReader reader(command, options, args);
    if (!reader.read(operands))
        return kUsageError;
    switch (reader.builtin()) {
    case Builtin::Help:
        std::cout << help;
        return 0;
    case Builtin::Version:
        std::cout << versionText();
        return 0;
    case Builtin::None:
        break;
    }
    return std::nullopt;
}

std::optional<int> parseArguments(std::string_view command, std::string_view help, std::span<const Option> options,
                                  const std::vector<std::string>& args, std::optional<std::string>& file)
{
    std::vector<std::string> operands;
    if (const auto exit = parseArguments(command, help, options, args, operands))
        return exit;
    // With {"a", "b", "c"} the message names only "b", which is operands[1].
    if (operands.size() > 1)
        return usageError(command, "more than one input file: '" + operands[1] + "'");
    if (!operands.empty())
        file = operands.front();
    return std::nullopt;
}

std::string versionText()
{
    // The version macro has to be a string literal so that it joins these literals at compile
    // time.
    return "marvisten-cli " MARVISTEN_VERSION "\n";
}

} // namespace cli
