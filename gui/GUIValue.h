// The value behind a numeric entry field: a fixed-point int typed digit by digit, held within
// a range, shown by the field and reported to an action.
#pragma once

#include <string>

namespace GUI {

class cFilterIntEdit;
class cIntAction;

class cGUIValue {
public:
    explicit cGUIValue(cFilterIntEdit* edit) : edit(edit) {}
    virtual ~cGUIValue() = default;
    cGUIValue(const cGUIValue&) = delete;
    cGUIValue& operator=(const cGUIValue&) = delete;

    virtual void display() = 0;
    // `code` points to the int character code; only event 2 types.
    virtual int key(int x, int y, void* code, int id) = 0;
    // Answers 1 when the value was out of range and the committed one came back.
    virtual int commit() = 0;
    virtual void clear() = 0;
    virtual void notify() = 0;

    cFilterIntEdit* edit; // not owned
};

class cGUIIntValue : public cGUIValue {
public:
    // scale 0: a plain integer; else 10 to the power of the decimals (v stands for v / scale).
    cGUIIntValue(int value, int minimum, int maximum, cFilterIntEdit* edit, cIntAction* action,
                 const char* units, int scale);
    ~cGUIIntValue() override;

    void display() override;
    int key(int x, int y, void* code, int id) override;
    int commit() override;
    void clear() override;
    void notify() override;
    // Out-of-range values are ignored.
    virtual void setValue(int v);
    virtual void setAction(cIntAction* action);

    int value;
    int committed;
    int minimum, maximum;
    int scale;
    // scale while the integer part is typed, the place value of the next decimal after the
    // decimal point, 0 when all decimals are typed.
    int cursor = 0;
    cIntAction* action = nullptr; // retained
    std::string units;            // at most 255 bytes

private:
    bool inRange(long long v) const { return v >= minimum && v <= maximum; }
    void typeDigit(int digit);
    void backspace();
};

} // namespace GUI
