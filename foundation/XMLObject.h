// A small XML tree: elements with attributes, text runs, and a holder that owns one element.
// Reading is forgiving and escapes nothing; the only error it raises is a missing end tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Raised and caught by value.
class cXMLError {
public:
    cXMLError(std::string message, int32_t line) : message_(std::move(message)), line_(line) {}

    const std::string& message() const { return message_; }
    int32_t line() const { return line_; }
    // The message, " in line " and the line, or "unknown" when the line is 0.
    std::string text() const;
    // A box without owner titled "cXMLError" with an OK button.
    void show() const;

private:
    std::string message_;
    int32_t line_;
};

class cXMLNode {
public:
    cXMLNode() = default;
    cXMLNode(const cXMLNode&) = delete;
    cXMLNode& operator=(const cXMLNode&) = delete;
    virtual ~cXMLNode() = default;

    virtual void parse(const std::string& text);
    virtual std::string value();
    virtual std::string name();
    virtual std::string attributesText();
    virtual std::string attribute(const std::string& name);
    virtual std::string toText();
    virtual void append(const std::string& text);
    virtual void write(std::ostream& out, int indent);
    // Writes a document: the declaration, an empty line, then this node indented from 0.
    // False when the file cannot be written.
    virtual bool writeFile(const std::string& path);
    virtual void assign(cXMLNode& other);
    virtual void parseText(const char* text);
    virtual void parseString(const std::string& text);
    virtual std::string text();
    virtual void destroy();
    virtual void release();
    virtual void parseContent(const std::string& text);
};

struct cXMLNodeDeleter {
    void operator()(cXMLNode* node) const { node->destroy(); }
};
using cXMLNodePtr = std::unique_ptr<cXMLNode, cXMLNodeDeleter>;

class cXMLText : public cXMLNode {
public:
    explicit cXMLText(std::string text = std::string()) : text_(std::move(text)) {}

    void parse(const std::string& text) override { text_ = text; }
    std::string value() override { return text_; }
    std::string toText() override { return text_; }
    void write(std::ostream& out, int indent) override;
    bool writeFile(const std::string& path) override;

private:
    std::string text_;
};

class cXMLObject : public cXMLNode {
public:
    cXMLObject() = default;
    // Reads a document text (comments, blanks and the declaration are normalized first).
    // A missing end tag, or elements nested deeper than 100 levels, raise cXMLError.
    explicit cXMLObject(const std::string& text);
    cXMLObject(const std::string& name, const std::string& content,
               const std::string& attributesText);
    cXMLObject(const cXMLObject& other);
    ~cXMLObject() override;

    // Reads an element from an already normalized text. A missing end tag of this element is
    // shown in a box and leaves the name and attributes read; errors of the content travel on.
    void parse(const std::string& text) override;
    std::string value() override;
    std::string name() override { return name_; }
    std::string attributesText() override;
    // Adds the attribute with an empty value when the element has none of that name.
    std::string attribute(const std::string& name) override;
    std::string toText() override;
    void append(const std::string& text) override;
    void write(std::ostream& out, int indent) override;
    bool writeFile(const std::string& path) override;
    void parseText(const char* text) override;
    void parseString(const std::string& text) override;
    void parseContent(const std::string& text) override;

    void setName(const std::string& name) { name_ = name; }
    void setAttribute(const std::string& name, const std::string& value);
    void setContent(const std::string& text);
    // The n-th child element (from 0) of that name; null when there is none (and for n < 0).
    cXMLObject* findChild(const std::string& name, int n);
    // The element at a "/"-separated path of names (name<i> for the i-th of a name); missing
    // elements are appended on the way. Null for a path beyond the bounds below, which is
    // looked up nowhere; any other lookup finds or makes its element.
    cXMLObject* child(const std::string& path);
    // Paths of at most 1024 characters and 64 names.
    static constexpr std::size_t kMaxPathLength = 1024;
    static constexpr std::size_t kMaxPathDepth = 64;
    static bool isUsablePath(const std::string& path);

    std::size_t childCount() const { return children_.size(); }
    cXMLNode* childAt(std::size_t i) const { return children_[i].get(); }
    void appendChild(cXMLNode* node);
    const std::map<std::string, std::string>& attributes() const { return attributes_; }

private:
    // An element whose content is read at that level of nesting (the content of a document's
    // top element is at level 1).
    cXMLObject(const std::string& name, const std::string& content,
               const std::string& attributesText, int level);
    void clear();
    void readAttributes(const std::string& text);
    // parseContent for content at that level; deeper than 100 levels raises cXMLError.
    void readContent(const std::string& text, int level);

    std::string name_;
    std::vector<cXMLNodePtr> children_;
    std::map<std::string, std::string> attributes_;
};

// Owns one element, always: a new holder holds an empty element.
class cXMLObjectHolder : public cXMLNode {
public:
    cXMLObjectHolder();
    explicit cXMLObjectHolder(cXMLObject* element);

    // Reads a new element from the text; when that raises, the previous element stays.
    void parse(const std::string& text) override;
    std::string value() override;
    std::string toText() override;
    void append(const std::string& text) override;
    void write(std::ostream& out, int indent) override;
    void parseContent(const std::string& text) override;

    // With the held element's name as the first component the rest is looked up below the
    // held element; any other first component gives the held element itself. Null for a path
    // beyond the bounds of cXMLObject::child.
    cXMLObject* child(const std::string& path);
    cXMLObject* element() const { return element_.get(); }
    // Takes ownership; null is replaced by an empty element.
    void setElement(cXMLObject* element);

private:
    std::unique_ptr<cXMLObject, cXMLNodeDeleter> element_;
};
