/*
 * Moves memory that belongs to other objects into one text and back, as in ` Gain 5  Title "a" `,
 * and tells whether that memory differs from a snapshot. A set hands one position and one index
 * from value to value. Each value searches for its name only from where the one before stopped, so
 * reading and writing depend on the same registration order. The index numbers values without a
 * name and must advance equally in both directions. passedOver walks a text in the same forward
 * manner without storing anything, to find the first piece that the values would skip.
 */
#include "foundation/ValueSet.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

// Returned by reference, so that whoever starts a whole-graph pass can set it to 0 and the values
// can advance it in place.
int32_t& runningParameterIndex() {
    static int32_t index = 0;
    return index;
}

bool cValue::isBoundTo(const void*) const {
    return false;
}

namespace {

const char kDefaultName[] = "Parameter";
constexpr int32_t kDefaultNameLength = sizeof kDefaultName - 1;

// Must count what appendEscaped writes between the quotes, since buffers are sized from it: a"b
// counts 4. A zero byte takes two characters in binary mode only.
std::size_t escapedLength(const unsigned char* bytes, std::size_t count, bool binary) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char c = bytes[i];
        n += (c == '"' || c == '\\' || (binary && c == 0)) ? 2 : 1;
    }
    return n;
}

// In binary mode a zero byte becomes a backslash and the digit 0, because a raw zero would end the
// text for every reader. The digit 0 itself needs no escape: a real backslash is doubled, so the
// two cannot be confused.
void appendEscaped(std::vector<char>& out, const unsigned char* bytes, std::size_t count,
                   bool binary) {
    out.push_back('"');
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char c = bytes[i];
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (binary && c == 0) {
            out.push_back('\\');
            out.push_back('0');
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

// Copies the text and a terminating zero to the position, which is left on that zero.
void emit(const std::vector<char>& text, char*& position) {
    if (!text.empty()) std::memcpy(position, text.data(), text.size());
    position += text.size();
    *position = '\0';
}

// What stands between the first double quote after a name and the first unescaped one.
struct Quoted {
    bool opened = false;       // a double quote follows the name somewhere
    bool closed = false;       // and an unescaped one closes it
    std::string bytes;         // unescaped content (the rest of the text when not closed)
    const char* end = nullptr; // just past the closing quote, or the text's terminating zero
};

// A backslash escapes any character except the terminating zero: a backslash that ends the
// text ends the content instead of reading past the end.
Quoted readQuoted(const char* from, bool binary) {
    Quoted q;
    const char* p = std::strchr(from, '"');
    if (p == nullptr) return q;
    q.opened = true;
    ++p;
    for (;;) {
        char c = *p;
        if (c == '\0') break;
        if (c == '"') {
            q.closed = true;
            ++p;
            break;
        }
        if (c == '\\') {
            char next = p[1];
            if (next == '\0') {
                ++p;
                break;
            }
            // In a string a backslash before 0 gives the digit 0; in binary content it gives a
            // zero byte. Reader and writer must therefore agree on the mode.
            q.bytes.push_back(binary && next == '0' ? '\0' : next);
            p += 2;
            continue;
        }
        q.bytes.push_back(c);
        ++p;
    }
    q.end = p;
    return q;
}

// Letters, digits and "_": the characters a value name is made of.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int32_t clampToInt(std::size_t n) {
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// Where the name stands from `from` on as a whole word: Parameter1 is not the start of
// Parameter10, nor Gain the end of xGain. A word may begin right at `from`.
const char* findWord(const char* from, const std::string& name) {
    for (const char* found = std::strstr(from, name.c_str()); found != nullptr;
         found = std::strstr(found + 1, name.c_str())) {
        // The character before is looked at only when the match lies beyond `from`, so nothing in
        // front of the search range is read. An empty name must not come here: at the terminating
        // zero the next search would start past the text.
        const char* after = found + name.size();
        if ((found == from || !isNameCharacter(found[-1])) && !isNameCharacter(*after))
            return found;
    }
    return nullptr;
}

// A value of a set as its text shows it: its name, and whether a quoted text or a number
// follows the name.
struct Field {
    std::string name;
    bool quoted;
};

// Recovers names and kinds from the set's own output: ` Gain 5  Title "a b" ` gives Gain as a
// number and Title as quoted. Quoted content is jumped over whole, so that words inside it are not
// taken for names, and a digit cannot begin a name.
std::vector<Field> fieldsOf(const char* known) {
    std::vector<Field> fields;
    const char* p = known;
    while (*p != '\0') {
        if (*p == '"') {
            p = readQuoted(p, false).end;
        } else if (isNameCharacter(*p) && (*p < '0' || *p > '9')) {
            const char* start = p;
            while (isNameCharacter(*p)) ++p;
            fields.push_back({std::string(start, p), *skipBlanks(p) == '"'});
        } else {
            ++p;
        }
    }
    return fields;
}

// The text that stands at `at` and that no value reads, as a name (known or not) or as text.
PassedOver passedOverAt(const char* at, const std::vector<Field>& fields) {
    const char* end = at;
    if (*at < '0' || *at > '9') {
        while (isNameCharacter(*end)) ++end;
    }
    // A word counts as a name only when a blank or the end follows. Gain=5 is therefore reported
    // as other text, up to the next blank, and not as the name Gain.
    if (end != at && !isBlank(*end) && *end != '\0') end = at;
    if (end != at) {
        const std::string word(at, std::min<std::size_t>(std::size_t(end - at), 40));
        for (const Field& f : fields)
            if (f.name == word) return {PassedOver::outOfPlace, word};
        return {PassedOver::otherName, word};
    }
    while (*end != '\0' && !isBlank(*end) && end - at < 40) ++end;
    return {PassedOver::otherText, std::string(at, end)};
}

} // namespace

// With Gain before Mode in `known`, the text "Mode 3 Gain 4" finds Gain behind Mode, so Mode is
// reported as out of place: once Gain is read, Mode would be sought only after the 4. Only the
// first piece passed over is reported.
PassedOver passedOver(const char* text, const char* known) {
    const std::vector<Field> fields = fieldsOf(known);
    const char* p = text;
    for (const Field& f : fields) {
        const char* found = findWord(p, f.name);
        // A name that is absent is no finding; its value simply keeps what it has, and the search
        // for the next name goes on from the same place.
        if (found == nullptr) continue;
        const char* skipped = skipBlanks(p);
        if (skipped != found) return passedOverAt(skipped, fields);
        const char* value = skipBlanks(found + f.name.size());
        if (f.quoted) {
            const Quoted q = readQuoted(value, false);
            // Stricter than readQuoted, which would go on to a quote further along: here the quote
            // must be the first thing after the name, and it must be closed.
            if (*value != '"' || !q.closed) return {PassedOver::noValue, f.name};
            p = q.end;
        } else {
            const char* digits = *value == '+' || *value == '-' ? value + 1 : value;
            p = digits;
            while (*p >= '0' && *p <= '9') ++p;
            if (p == digits) return {PassedOver::noValue, f.name};
        }
    }
    const char* rest = skipBlanks(p);
    return *rest == '\0' ? PassedOver{} : passedOverAt(rest, fields);
}

// --- cBinaryValue ---

cBinaryValue::cBinaryValue(bool persistent, const char* name, void* address, std::size_t size)
    : persistent_(persistent), name_(name), address_(static_cast<unsigned char*>(address)),
      pointer_(nullptr), size_(size), snapshot_(size, 0) {}

// The pointer variable itself is kept and followed at each access, so the owner may exchange the
// buffer between calls, but the variable must outlive this value. The replacement must hold at
// least `size_` bytes.
cBinaryValue::cBinaryValue(bool persistent, const char* name, void** pointer, std::size_t size)
    : persistent_(persistent), name_(name), address_(nullptr), pointer_(pointer), size_(size),
      snapshot_(size, 0) {}

unsigned char* cBinaryValue::boundBytes() const {
    if (pointer_ != nullptr) return static_cast<unsigned char*>(*pointer_);
    return address_;
}

// The value must come from new and must not be touched afterwards.
void cBinaryValue::dispose() {
    delete this;
}

// Until the first commit the snapshot is all zeros, so nonzero data count as changed. A null
// pointer counts as zero bytes: it differs from a fresh snapshot of nonzero size, and is unchanged
// once commit has stored an empty one.
bool cBinaryValue::changed() {
    const unsigned char* bytes = boundBytes();
    std::size_t n = bytes != nullptr ? size_ : 0;
    // A buffer that reading allocated has its own size; never compare past it.
    if (n != snapshot_.size()) return true;
    return n != 0 && std::memcmp(bytes, snapshot_.data(), n) != 0;
}

void cBinaryValue::commit() {
    const unsigned char* bytes = boundBytes();
    std::size_t n = bytes != nullptr ? size_ : 0;
    snapshot_.assign(bytes, bytes + n);
}

// Only the start address matches, not one inside the range. For a value bound through a pointer it
// is the buffer's present address.
bool cBinaryValue::isBoundTo(const void* address) const {
    return address != nullptr && address == boundBytes();
}

int32_t cBinaryValue::nameLength() const {
    return name_ != nullptr ? clampToInt(std::strlen(name_)) : kDefaultNameLength;
}

std::string cBinaryValue::nameAt(int32_t index) const {
    if (name_ != nullptr) return name_;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%s%i%s", kDefaultName, index, "");
    return digits;
}

// The blanks keep the name a whole word for findWord, whatever the neighbouring value wrote.
void cBinaryValue::writeName(std::vector<char>& out, int32_t index) const {
    const std::string name = nameAt(index);
    out.push_back(' ');
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(' ');
}

const char* cBinaryValue::findName(const char*& position, int32_t& index) const {
    const std::string name = nameAt(index);
    // Advanced even when the name is missing or was given explicitly, just as writing does.
    // Otherwise one absent value would shift the number of every unnamed value after it.
    ++index;
    if (name.empty()) return nullptr;
    const char* found = findWord(position, name);
    return found != nullptr ? found + name.size() : nullptr;
}

// Where `position` ends depends on the outcome: unmoved when the name is missing, just after the
// name when no quote follows, past the closing quote otherwise. An unclosed quote uses up the
// whole text, so later values find nothing.
bool cBinaryValue::readContent(const char*& position, int32_t& index, bool binary,
                               std::string& content, bool& closed) {
    const char* afterName = findName(position, index);
    if (afterName == nullptr) return false;
    Quoted q = readQuoted(afterName, binary);
    if (!q.opened) {
        position = afterName;
        return false;
    }
    position = q.end;
    content = std::move(q.bytes);
    closed = q.closed;
    return true;
}

void cBinaryValue::parse(const char*, const char*& position, int32_t& index) {
    // A watched value leaves the index alone here and in serialize, so it takes no number.
    if (!persistent_) return;
    std::string content;
    bool closed = false;
    if (!readContent(position, index, true, content, closed) || !closed) return;
    if (pointer_ != nullptr && *pointer_ == nullptr && !content.empty()) {
        *pointer_ = new char[content.size()]();
        // The size now follows the content, so serialize writes exactly these bytes and changed
        // compares the new length with the snapshot's.
        size_ = content.size();
    }
    // Content shorter than the bound bytes replaces only the front; the rest keeps its old values.
    unsigned char* bytes = boundBytes();
    if (bytes == nullptr) return;
    // Content longer than the bound bytes is cut to their size.
    std::memcpy(bytes, content.data(), std::min(content.size(), size_));
}

void cBinaryValue::writeQuoted(char*& position, int32_t& index, const unsigned char* bytes,
                               std::size_t count, bool binary) const {
    std::vector<char> out;
    writeName(out, index);
    appendEscaped(out, bytes, count, binary);
    out.push_back(' ');
    emit(out, position);
    ++index;
}

// Must never fall below what writeQuoted puts out. Around the name and the escaped bytes stand
// three blanks and two quotes, 5 characters against the 20 allowed. Without a name, "Parameter"
// and at most 11 characters of index make 25, against 40.
int32_t cBinaryValue::quotedTextSize(const unsigned char* bytes, std::size_t count,
                                     bool binary) const {
    std::size_t escaped = escapedLength(bytes, count, binary);
    return clampToInt(escaped + (name_ != nullptr ? std::strlen(name_) + 20 : 40));
}

void cBinaryValue::serialize(char*, char*& position, int32_t& index) {
    if (!persistent_) return;
    const unsigned char* bytes = boundBytes();
    // A null buffer is still written, as an empty pair of quotes, so the name and its number stay
    // in the text.
    writeQuoted(position, index, bytes, bytes != nullptr ? size_ : 0, true);
}

int32_t cBinaryValue::textSize() {
    if (!persistent_) return 0;
    const unsigned char* bytes = boundBytes();
    return quotedTextSize(bytes, bytes != nullptr ? size_ : 0, true);
}

// --- cIntegerValue ---

cIntegerValue::cIntegerValue(bool persistent, const char* name, int32_t* address)
    : cBinaryValue(persistent, name, static_cast<void*>(address), sizeof(int32_t)) {}

void cIntegerValue::parse(const char*, const char*& position, int32_t& index) {
    if (!persistent_) return;
    const char* p = findName(position, index);
    if (p == nullptr) return;
    const char* afterName = p;
    p = skipBlanks(p);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Growth stops once the magnitude passes 2147483648, which keeps it far inside 64 bits, while
    // the remaining digits are still consumed. 99999999999 stops at 9999999999 and is clamped to
    // 2147483647; -2147483648 comes through exactly.
    int64_t magnitude = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Saturates at the nearest 32-bit limit.
        if (magnitude <= int64_t(INT32_MAX) + 1) magnitude = magnitude * 10 + (*p - '0');
    }
    // Without digits the text holds no number for this value: it keeps what it has.
    if (p == digits) {
        // Goes back to just after the name, so that the next value can still be found: in "Gain
        // Mode 3" Gain keeps its number and Mode reads 3.
        position = afterName;
        return;
    }
    const int64_t value =
        std::clamp<int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX);
    position = p;
    int32_t v = static_cast<int32_t>(value);
    // Integers are bound by address only, and this address is used without a null test, so it must
    // be valid for every persistent integer.
    std::memcpy(address_, &v, sizeof v);
}

void cIntegerValue::serialize(char*, char*& position, int32_t& index) {
    if (!persistent_) return;
    std::vector<char> out;
    writeName(out, index);
    int32_t v;
    std::memcpy(&v, address_, sizeof v);
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%i", v);
    out.insert(out.end(), digits, digits + n);
    out.push_back(' ');
    emit(out, position);
    ++index;
}

// A generous bound: three blanks and at most 11 characters of number are added to the name.
// Watched integers are counted too, although they write nothing, which only makes the buffer
// larger.
int32_t cIntegerValue::textSize() {
    return name_ != nullptr ? nameLength() + 100 : 119;
}

// --- cStringValue ---

cStringValue::cStringValue(const char* name, char* buffer, std::size_t capacity)
    : cBinaryValue(true, name, static_cast<void*>(buffer), capacity) {}

// The capacity describes a buffer the pointer already holds. When parse allocates one, that
// buffer's own size takes its place.
cStringValue::cStringValue(const char* name, char** pointer, std::size_t capacity)
    : cBinaryValue(true, name, reinterpret_cast<void**>(pointer), capacity) {}

// The search stops at the capacity, so a buffer without a terminating zero gives its full size
// instead of being read past its end.
std::size_t cStringValue::textLength() const {
    const unsigned char* bytes = boundBytes();
    if (bytes == nullptr) return 0;
    const void* zero = std::memchr(bytes, 0, size_);
    return zero != nullptr ? static_cast<const unsigned char*>(zero) - bytes : size_;
}

void cStringValue::parse(const char*, const char*& position, int32_t& index) {
    std::string content;
    bool closed = false;
    if (!readContent(position, index, false, content, closed)) return;
    // Without a closing quote the content is not copied, and an existing buffer keeps its text.
    if (!closed) {
        if (pointer_ != nullptr && *pointer_ == nullptr && !content.empty()) {
            *pointer_ = new char[content.size() + 1]();
            size_ = content.size();
        }
        return;
    }
    if (pointer_ != nullptr && *pointer_ == nullptr) {
        *pointer_ = new char[content.size() + 2]();
        // Counts the terminating zero, so the cut below leaves a freshly allocated text whole.
        // Unlike a binary value, an empty pair of quotes also allocates here, giving an empty text
        // instead of null.
        size_ = content.size() + 1;
    }
    char* buffer = reinterpret_cast<char*>(boundBytes());
    // With a size of 0 the subtraction below would wrap around to a huge length.
    if (buffer == nullptr || size_ == 0) return;
    // A text longer than the capacity is cut so that its terminating zero still fits.
    std::size_t n = std::min(content.size(), size_ - 1);
    // With a capacity of 4, "Hello" is stored as "Hel" and its zero.
    std::memcpy(buffer, content.data(), n);
    buffer[n] = '\0';
}

void cStringValue::serialize(char*, char*& position, int32_t& index) {
    writeQuoted(position, index, boundBytes(), textLength(), false);
}

int32_t cStringValue::textSize() {
    return quotedTextSize(boundBytes(), textLength(), false);
}

// --- cValueSet ---

cValueSet::~cValueSet() {
    // Goes through dispose, not delete, so that each kind decides how it is released. The bound
    // memory is left alone, including buffers that reading allocated.
    for (cValue* v : values_) v->dispose();
}

void cValueSet::watchBinary(void* address, std::size_t size) {
    add(new cBinaryValue(false, nullptr, address, size));
}

// The name pointer is kept as it is, so the string must live as long as the set; a literal does.
void cValueSet::addBinary(void* address, std::size_t size, const char* name) {
    add(new cBinaryValue(true, name, address, size));
}

void cValueSet::addBinaryPtr(void** pointer, std::size_t size, const char* name) {
    add(new cBinaryValue(true, name, pointer, size));
}

void cValueSet::watchInt(int32_t* address, const char* name) {
    add(new cIntegerValue(false, name, address));
}

void cValueSet::addInt(int32_t* address, const char* name) {
    add(new cIntegerValue(true, name, address));
}

void cValueSet::addString(char* buffer, std::size_t capacity, const char* name) {
    add(new cStringValue(name, buffer, capacity));
}

void cValueSet::addStringPtr(char** pointer, std::size_t capacity, const char* name) {
    add(new cStringValue(name, pointer, capacity));
}

// The order of these calls is the order of the text. Adding the same value twice would dispose it
// twice, and a null is ignored.
void cValueSet::add(cValue* value) {
    if (value != nullptr) values_.push_back(value);
}

// A set nested in another must come from new, since the outer set's destructor ends up here; one
// that lives on the stack must not be added to a set.
void cValueSet::dispose() {
    delete this;
}

bool cValueSet::changed() {
    for (cValue* v : values_) {
        if (v->changed()) return true;
    }
    return false;
}

void cValueSet::commit() {
    for (cValue* v : values_) v->commit();
}

// Answers false even when a value inside is bound to the address, so a search through an outer set
// does not see into nested ones.
bool cValueSet::isBoundTo(const void*) const {
    return false;
}

// For two unnamed integers, "Parameter0 5 Parameter1 7" fills both. With the pairs exchanged, the
// first reads 5 at the end of the text and the second finds nothing and keeps its number.
void cValueSet::parse(const char* text, const char*& position, int32_t& index) {
    for (cValue* v : values_) v->parse(text, position, index);
}

// The zero written first makes a set without persistent values give an empty text; otherwise the
// first value overwrites it.
void cValueSet::serialize(char* buffer, char*& position, int32_t& index) {
    *position = '\0';
    for (cValue* v : values_) v->serialize(buffer, position, index);
}

int32_t cValueSet::textSize() {
    int64_t sum = 0;
    for (cValue* v : values_) sum += v->textSize();
    // Summed in 64 bits so that many large values cannot overflow, and capped one below the limit
    // so that the length plus its terminating zero still fits 32 bits.
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX - 1));
}

// The bound data must not grow between the measuring and the writing, as serialize does not check
// the buffer's end. The local index leaves runningParameterIndex untouched, so unnamed values
// start at Parameter0 here wherever the set stands in a graph.
std::unique_ptr<char[]> cValueSet::toNewText(int32_t& length) {
    length = textSize();
    std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(length) + 1]());
    char* position = text.get();
    int32_t index = 0;
    serialize(text.get(), position, index);
    return text;
}
