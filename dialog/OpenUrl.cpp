/*
 * Opens an address in the browser by two routes. The encoded address goes to the platform's shell
 * first; if that fails, the command registered for .htm files is looked up, cut before its
 * placeholder and started with the address as its last argument. The helpers keep no state between
 * calls, and the action turns a failure into a message that names the page.
 */
#include "dialog/OpenUrl.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <cctype>
#include <cstring>

namespace {

// The cast matters: isxdigit is undefined for negative values, which a plain char can hold.
bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A letter, then letters, digits, plus, minus or dot up to a colon: "https:" passes, while
// "help/a:b" is refused at the slash.
bool hasScheme(const std::string& text) {
    if (text.empty() || !isAsciiLetter(text[0])) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

bool keptLiterally(unsigned char c) {
    return c > 0x20 && c < 0x7f && std::strchr("\"<>\\^`{|}", c) == nullptr;
}

// Closes every key it opened.
struct cOpenedKeys {
    std::vector<platform::registry::Key> keys;
    ~cOpenedKeys() {
        for (platform::registry::Key key : keys) platform::registry::closeKey(key);
    }
};

} // namespace

// The capacity includes room for a terminating zero, so a capacity of 10 takes at most 9
// characters.
std::optional<std::string> fitted(std::string text, std::size_t capacity) {
    if (text.size() >= capacity) return std::nullopt;
    return text;
}

std::string encodeAddress(const std::string& target) {
    if (!hasScheme(target)) return target;
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const auto c = static_cast<unsigned char>(target[i]);
        // A percent sign followed by two hex digits is taken as already encoded and kept, so "%20"
        // is not escaped twice; the sign in "100%" becomes "%25".
        const bool escape = c == '%' && i + 2 < target.size() && isHexDigit(target[i + 1]) &&
                            isHexDigit(target[i + 2]);
        if ((keptLiterally(c) && c != '%') || escape) {
            out += char(c);
        } else {
            out += '%';
            // The high half of the byte comes first: a blank, 0x20, is written as "%20".
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Opens the path one level at a time. A result of 0 means that the key exists; its default value
// may still be unset or too long, and then out is empty. The root is not in the list of opened
// keys, so it stays open for the caller.
int readRegistryDefault(platform::registry::Key root, const std::string& subKey, std::string& out) {
    namespace registry = platform::registry;
    out.clear();
    cOpenedKeys opened;
    registry::Key key = root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = subKey.find('\\', start);
        // On the last level end is npos; the length is then larger than what is left, and substr
        // stops at the end of the text.
        const std::string name = subKey.substr(start, end - start);
        // An empty name would open the key itself again: no such key.
        if (name.empty()) return int(registry::Status::notFound);
        registry::Key next = nullptr;
        const registry::Status status = registry::openKey(key, name, false, next);
        if (status != registry::Status::ok) return int(status);
        opened.keys.push_back(next);
        key = next;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string value;
    if (registry::queryValue(key, "", value) == registry::Status::ok &&
        value.size() < kRegistryTextCapacity)
        out = value;
    return 0;
}

std::string commandBeforePlaceholder(const std::string& command) {
    // The quoted form is looked for first, as cutting at the bare placeholder would leave its
    // opening quote behind.
    std::size_t at = command.find("\"%1\"");
    if (at == std::string::npos) at = command.find("%1");
    return at == std::string::npos ? command : command.substr(0, at);
}

std::optional<std::vector<std::string>> browserCommand(const std::string& command,
                                                       const std::string& target) {
    const std::string cut = commandBeforePlaceholder(command);
    // The command line as it would stand in its buffer: the cut command, a blank, the target.
    if (!fitted(cut + " " + target, kCommandCapacity)) return std::nullopt;
    std::vector<std::string> argv = platform::splitCommandWords(cut);
    if (argv.empty() || argv[0].empty()) return std::nullopt;
    // Added after the splitting, so the target stays one argument whatever characters it holds.
    argv.push_back(target);
    return argv;
}

// Answers 1 when the shell or the started process took the address, otherwise 0, also for a null
// or empty target.
int openUrl(const char* target) {
    if (target == nullptr || *target == '\0') return 0;
    const std::string address = encodeAddress(target);
    if (platform::shellOpen(address)) return 1;

    namespace registry = platform::registry;
    registry::Key classes = registry::root(registry::Root::classesRoot);
    std::string htmClass, command;
    if (readRegistryDefault(classes, ".htm", htmClass) != 0) return 0;
    // With an empty class the path begins with a backslash, so the lookup stops at the empty first
    // name.
    if (readRegistryDefault(classes, htmClass + "\\shell\\open\\command", command) != 0) return 0;
    const std::optional<std::vector<std::string>> argv = browserCommand(command, address);
    if (!argv) return 0;
    return platform::startProcess(*argv) ? 1 : 0;
}

// Up to 8 letters or hyphens pass, so no character that would split the query string gets in;
// anything else becomes "usa".
std::string safeWebLanguage(const std::string& language) {
    if (language.empty() || language.size() > 8) return "usa";
    for (const char c : language)
        if (!isAsciiLetter(c) && c != '-') return "usa";
    return language;
}

// Page "p", language "de" and build 7 give "p?lang=de&bid=7"; an address too long for the capacity
// gives no value rather than a shortened one.
std::optional<std::string> newsAddress(const std::string& page, const std::string& webLanguage,
                                       int buildId) {
    return fitted(page + "?lang=" + safeWebLanguage(webLanguage) +
                      "&bid=" + std::to_string(buildId),
                  kAddressCapacity);
}

// The answer is 1 in every case; failure shows only as the message box, and an empty target is
// passed over silently.
int cOpenUrlAction::execute() {
    if (target.empty() || openUrl(target.c_str()) != 0) return 1;
    // The person is told where the page is, to open it another way.
    const std::string text = "No program to open the page was found (neither xdg-open nor a "
                             "browser registered for .htm files).\nThe page is at " +
                             platform::oneLine(target);
    platform::messageBox(nullptr, text.c_str(), "Error",
                         platform::boxOk | platform::boxIconWarning);
    return 1;
}
