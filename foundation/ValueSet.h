// Named values bound to fields of other objects, written to one text and read back from it,
// with change detection against a committed snapshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a value set whose own text is `known` (as it writes it) would pass over when it reads
// `text`: each value looks for its name from where the value before it stopped reading, so a
// name out of that order, given twice, unknown, or without a value after it is read as nothing.
struct PassedOver {
    enum Kind {
        nothing,    // every value named is read, and all else is blank
        otherName,  // a name the set has no value for
        outOfPlace, // a name of the set where its value no longer looks (out of order, or twice)
        noValue,    // a name of the set with no number (or quoted text) right after it
        otherText   // text that is no name
    };
    Kind kind = nothing;
    std::string text; // the name or text passed over, at most 40 bytes of it
};
PassedOver passedOver(const char* text, const char* known);

// The process-wide running index that numbers unnamed values ("Parameter" followed by the
// index) across a whole processing graph. Whole-graph reads and writes set it to 0 first.
int32_t& runningParameterIndex();

class cValue {
public:
    virtual ~cValue() = default;

    // Called by the owning set when the set is destroyed; the kinds of this file delete
    // themselves.
    virtual void dispose() = 0;
    // True when the bound data differ from the last committed state.
    virtual bool changed() = 0;
    virtual void commit() = 0;
    virtual bool isBoundTo(const void* address) const;
    // Reads this value from `position` on (inside the zero-terminated `text`) and moves
    // `position` past what was consumed. `index` is the running index of persistent values.
    virtual void parse(const char* text, const char*& position, int32_t& index) = 0;
    // Writes this value's text at `position` (inside `buffer`) followed by a zero byte and
    // leaves `position` on that zero byte, so that the next value overwrites it.
    virtual void serialize(char* buffer, char*& position, int32_t& index) = 0;
    // Upper bound of the length of the text that serialize writes.
    virtual int32_t textSize() = 0;
};

// A value bound to a range of bytes; also the base of the integer and string kinds.
// Persistent values take part in the text, watched ones only in change detection.
class cBinaryValue : public cValue {
public:
    // Bound to `size` bytes at `address`. `name` is not copied; null means the default name.
    cBinaryValue(bool persistent, const char* name, void* address, std::size_t size);
    // Bound through the owner's pointer variable: the bytes are wherever *pointer points.
    // Reading allocates a buffer (new[]; the owner deletes it) when *pointer is null.
    cBinaryValue(bool persistent, const char* name, void** pointer, std::size_t size);

    void dispose() override;
    bool changed() override;
    void commit() override;
    bool isBoundTo(const void* address) const override;
    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int32_t textSize() override;

    bool persistent() const { return persistent_; }
    std::size_t size() const { return size_; }

protected:
    unsigned char* boundBytes() const;
    // Finds this value's name as a whole word (no letter, digit or "_" on either side) at or
    // after `position` and advances the index. Null when the name is not in the text;
    // otherwise the character just after the name.
    const char* findName(const char*& position, int32_t& index) const;
    // The given name, or "Parameter" followed by the index.
    std::string nameAt(int32_t index) const;
    // The name between two blanks.
    void writeName(std::vector<char>& out, int32_t index) const;
    int32_t nameLength() const;
    // Finds the name and reads the double-quoted content after it. False when there is
    // nothing to read (name missing, or no double quote after it).
    bool readContent(const char*& position, int32_t& index, bool binary, std::string& content,
                     bool& closed);
    void writeQuoted(char*& position, int32_t& index, const unsigned char* bytes, std::size_t count,
                     bool binary) const;
    int32_t quotedTextSize(const unsigned char* bytes, std::size_t count, bool binary) const;

    bool persistent_;
    const char* name_;
    unsigned char* address_;
    void** pointer_;
    std::size_t size_;
    std::vector<unsigned char> snapshot_;
};

// A 32-bit signed integer written in decimal. A name followed by no number leaves the integer
// as it is.
class cIntegerValue : public cBinaryValue {
public:
    cIntegerValue(bool persistent, const char* name, int32_t* address);

    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int32_t textSize() override;
};

// A zero-terminated text in a buffer of `capacity` bytes (the terminating zero included).
class cStringValue : public cBinaryValue {
public:
    cStringValue(const char* name, char* buffer, std::size_t capacity);
    // Bound through the owner's char* variable. Reading allocates a buffer (new[]; the owner
    // deletes it) when the variable is null.
    cStringValue(const char* name, char** pointer, std::size_t capacity);

    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int32_t textSize() override;

private:
    std::size_t textLength() const;
};

// An ordered list of owned values; a set is itself a value, so sets nest.
class cValueSet : public cValue {
public:
    cValueSet() = default;
    cValueSet(const cValueSet&) = delete;
    cValueSet& operator=(const cValueSet&) = delete;
    // Disposes every value in registration order.
    ~cValueSet() override;

    void watchBinary(void* address, std::size_t size);
    void addBinary(void* address, std::size_t size, const char* name = nullptr);
    void addBinaryPtr(void** pointer, std::size_t size, const char* name = nullptr);
    void watchInt(int32_t* address, const char* name = nullptr);
    void addInt(int32_t* address, const char* name = nullptr);
    void addString(char* buffer, std::size_t capacity, const char* name = nullptr);
    void addStringPtr(char** pointer, std::size_t capacity, const char* name = nullptr);
    // Takes ownership: the set calls value->dispose() when it is destroyed.
    void add(cValue* value);

    void dispose() override;
    bool changed() override;
    void commit() override;
    bool isBoundTo(const void* address) const override;
    // Every value reads from the caller's position on, in registration order; a whole text
    // is read by passing position == text. The set does not go back to the start of the text:
    // the value sets of a processing graph, and a pixel block's values, read one text in turn.
    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int32_t textSize() override;

    // A zero-filled buffer of textSize() + 1 bytes holding the set's text, written with a
    // fresh index of 0; `length` receives the estimate textSize(), not the text's length.
    virtual std::unique_ptr<char[]> toNewText(int32_t& length);

private:
    std::vector<cValue*> values_;
};
