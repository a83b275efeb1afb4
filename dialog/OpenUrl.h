// Opening help documents and web pages in the user's browser: the shell's open, and when that
// cannot start, the command registered for ".htm" files. An address goes to the shell whole,
// however long the folder it names; a command line keeps to its buffer, and one that would not
// fit is not run.
#pragma once

#include "gui/Action.h"
#include "platform/Registry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

constexpr std::size_t kAddressCapacity = 1024; // the news address, terminator included
constexpr std::size_t kCommandCapacity = 520;  // a browser command line, terminator included
constexpr std::size_t kRegistryTextCapacity = 260;

// 1 when the target was handed to a browser, 0 otherwise.
int openUrl(const char* target);

// The default value of the key below `root` whose names `subKey` joins with "\". Answers 0, or
// the error of opening the key; a value that cannot be read, or that would not fit the 260-byte
// buffer, reads as an empty text.
int readRegistryDefault(platform::registry::Key root, const std::string& subKey, std::string& out);

// The registered command cut just before its placeholder: before the opening quote of "%1" in
// double quotes, else before a bare %1; the whole command without one.
std::string commandBeforePlaceholder(const std::string& command);
// The argument vector that opens the target with a registered command: the words of the cut
// command, then the target as one more argument. Nothing when the command line would not fit
// its buffer or names no program.
std::optional<std::vector<std::string>> browserCommand(const std::string& command,
                                                       const std::string& target);

// An address with the bytes a browser would not take literally percent-encoded (blanks,
// controls, quotes, non-ASCII and the like); a "%" that starts an escape stays. Text without a
// scheme is a path and stays as it is.
std::string encodeAddress(const std::string& target);

// The web language as it may enter an address: 1 to 8 letters or "-", else "usa".
std::string safeWebLanguage(const std::string& language);
// The news page followed by "?lang=", the web language, "&bid=" and the build; nothing when it
// would not fit an address.
std::optional<std::string> newsAddress(const std::string& page, const std::string& webLanguage,
                                       int buildId);
// The text when it fits a buffer of that capacity with its terminator.
std::optional<std::string> fitted(std::string text, std::size_t capacity);

// Opens its own copy of an address; an empty one opens nothing. When no program opens it, a
// message box says so and where the page is.
class cOpenUrlAction : public GUI::cGUIAction {
public:
    explicit cOpenUrlAction(const std::string& target) : target(target) {}
    int execute() override;

    std::string target;
};
