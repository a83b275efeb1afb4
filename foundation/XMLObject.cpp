#include "foundation/XMLObject.h"

#include "platform/File.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace {

const std::string::size_type npos = std::string::npos;

// Elements nest at most this deep: reading, writing and freeing a tree recurse once a level,
// and reading copies each level's content. Registry trees nest no deeper than 65.
constexpr int kMaxNesting = 100;

// Removes every comment; an unterminated one (or a "-->" that comes before it) takes the
// rest of the text with it.
std::string cutComments(std::string text) {
    for (;;) {
        std::string::size_type start = text.find("<!--");
        if (start == npos) return text;
        std::string::size_type end = text.find("-->");
        if (end == npos || end < start) {
            text.erase(start);
        } else {
            text.erase(start, end + 3 - start);
        }
    }
}

// Control characters become one blank after text and vanish after whitespace; blanks next
// to tags are dropped.
std::string normalizeBlanks(const std::string& text) {
    std::string walked;
    walked.reserve(text.size());
    bool afterWhitespace = true;
    for (char c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            if (afterWhitespace) continue;
            walked.push_back(' ');
            afterWhitespace = true;
        } else if (c == ' ') {
            walked.push_back(c);
            afterWhitespace = !afterWhitespace;
        } else {
            walked.push_back(c);
            afterWhitespace = false;
        }
    }
    // A run of blanks goes when a ">" comes before it or a "<" after it.
    std::string out;
    out.reserve(walked.size());
    for (std::string::size_type i = 0; i < walked.size();) {
        if (walked[i] != ' ') {
            out.push_back(walked[i++]);
            continue;
        }
        std::string::size_type end = walked.find_first_not_of(' ', i);
        if (end == npos) end = walked.size();
        bool afterTag = i > 0 && walked[i - 1] == '>';
        bool beforeTag = end < walked.size() && walked[end] == '<';
        if (!afterTag && !beforeTag) out.append(walked, i, end - i);
        i = end;
    }
    return out;
}

std::string cutDeclaration(std::string text) {
    std::string::size_type start = text.find("<?");
    if (start != npos) {
        std::string::size_type end = text.find("?>");
        if (end == npos || end < start) {
            text.erase(start);
        } else {
            text.erase(start, end + 2 - start);
        }
    }
    std::string::size_type first = text.find_first_not_of(" \t\n\r");
    return first == npos ? std::string() : text.substr(first);
}

std::string normalize(const std::string& text) {
    return cutDeclaration(normalizeBlanks(cutComments(text)));
}

// A start tag: the name up to its first blank, the attribute text after that blank.
struct StartTag {
    std::string name;
    std::string attributes;
    bool selfClosing = false;
};

StartTag readStartTag(const std::string& text, std::string::size_type lt,
                      std::string::size_type gt) {
    StartTag tag;
    tag.selfClosing = gt > lt + 1 && text[gt - 1] == '/';
    std::string inside = text.substr(lt + 1, gt - lt - 1 - (tag.selfClosing ? 1 : 0));
    std::string::size_type blank = inside.find(' ');
    tag.name = inside.substr(0, blank);
    if (blank != npos) tag.attributes = inside.substr(blank + 1);
    return tag;
}

// One element taken off a text.
struct Taken {
    StartTag tag;
    std::string content;
    std::string::size_type end = 0; // just past the element in the text
};

// A start tag of `name` in [from, before): "<name>" or "<name ". Start tags at or after the
// end tag found so far do not change the count, so the search stops there.
// `open` is "<" and the name. One search for it and a look at what follows: searching for
// each form on its own would scan to `before` every time the other form comes first, once per
// nested element.
std::string::size_type findStartTag(std::string_view text, const std::string& open,
                                    std::string::size_type from, std::string::size_type before) {
    const std::string_view range = text.substr(0, before);
    for (std::string::size_type at = range.find(open, from); at != npos;
         at = range.find(open, at + 1)) {
        const std::string::size_type next = at + open.size();
        if (next < range.size() && (range[next] == '>' || range[next] == ' ')) return at;
    }
    return npos;
}

bool isSelfClosingAt(const std::string& text, std::string::size_type at) {
    std::string::size_type close = text.find('>', at);
    return close != npos && close > 0 && text[close - 1] == '/';
}

// Takes the element whose start tag runs from `lt` to `gt`, finding its end tag by counting
// nested start tags of the same name. The searches advance by at least one character each
// round, so an empty name cannot stall them.
Taken takeElement(const std::string& text, std::string::size_type lt, std::string::size_type gt) {
    Taken t;
    t.tag = readStartTag(text, lt, gt);
    if (t.tag.selfClosing) {
        t.end = gt + 1;
        return t;
    }
    const std::string& name = t.tag.name;
    const std::string endTag = "</" + name + ">";
    const std::string startTag = "<" + name;
    const std::string::size_type step = std::max<std::string::size_type>(name.size(), 1);
    std::string::size_type endMark = lt, startMark = lt;
    int open = 1, closed = 0;
    do {
        // Never inside the start tag itself (an attribute value holding the end tag): the
        // content would then run from past the start tag to the end of the text, and every
        // element read from it would take the rest of the text again, level after level.
        std::string::size_type end = text.find(endTag, std::max(endMark + step, gt + 1));
        if (end == npos) {
            throw cXMLError("Error parsing XMLObject: missing <" + name + "> to </" + name + ">",
                            __LINE__);
        }
        endMark = end;
        ++closed;
        std::string::size_type start = findStartTag(text, startTag, startMark + step, endMark);
        while (start != npos && isSelfClosingAt(text, start)) {
            start = findStartTag(text, startTag, start + step, endMark);
        }
        if (start != npos) {
            startMark = start;
            ++open;
        }
    } while (open != closed);
    t.content = text.substr(gt + 1, endMark - gt - 1);
    t.end = endMark + endTag.size();
    return t;
}

} // namespace

// --- cXMLError ---

std::string cXMLError::text() const {
    char line[16] = "unknown";
    if (line_ != 0) std::snprintf(line, sizeof line, "%i", line_);
    return message_ + " in line " + line;
}

void cXMLError::show() const {
    platform::messageBox(nullptr, text().c_str(), "cXMLError", platform::boxOk);
}

// --- cXMLNode ---

void cXMLNode::parse(const std::string&) {}
std::string cXMLNode::value() {
    return std::string();
}
std::string cXMLNode::name() {
    return std::string();
}
std::string cXMLNode::attributesText() {
    return std::string();
}
std::string cXMLNode::attribute(const std::string&) {
    return std::string();
}
std::string cXMLNode::toText() {
    return value();
}
void cXMLNode::append(const std::string& text) {
    parse(value() + text);
}
void cXMLNode::write(std::ostream&, int) {}

bool cXMLNode::writeFile(const std::string& path) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\n\n";
    write(out, 0);
    // Replaced whole through a new file, never written through a link in its place.
    const std::string text = out.str();
    return platform::replaceFile(path, text.data(), text.size());
}

void cXMLNode::assign(cXMLNode& other) {
    parse(other.toText());
}
void cXMLNode::parseText(const char* text) {
    parse(text != nullptr ? text : "");
}
void cXMLNode::parseString(const std::string& text) {
    parse(text);
}
std::string cXMLNode::text() {
    return value();
}
void cXMLNode::destroy() {
    delete this;
}
void cXMLNode::release() {
    destroy();
}
void cXMLNode::parseContent(const std::string&) {}

// --- cXMLText ---

void cXMLText::write(std::ostream& out, int indent) {
    out << std::string(std::max(indent, 0), ' ') << text_ << '\n';
}

bool cXMLText::writeFile(const std::string&) {
    return false;
}

// --- cXMLObject ---

cXMLObject::cXMLObject(const std::string& text) {
    std::string normalized = normalize(text);
    std::string::size_type lt = normalized.find('<');
    if (lt == npos) return;
    std::string::size_type gt = normalized.find('>', lt);
    if (gt == npos) return;
    Taken t = takeElement(normalized, lt, gt);
    name_ = t.tag.name;
    readAttributes(t.tag.attributes);
    parseContent(t.content);
}

cXMLObject::cXMLObject(const std::string& name, const std::string& content,
                       const std::string& attributesText)
    : cXMLObject(name, content, attributesText, 1) {}

cXMLObject::cXMLObject(const std::string& name, const std::string& content,
                       const std::string& attributesText, int level)
    : name_(name) {
    readContent(content, level);
    readAttributes(attributesText);
}

cXMLObject::cXMLObject(const cXMLObject& other) : cXMLNode() {
    parse(const_cast<cXMLObject&>(other).toText());
}

cXMLObject::~cXMLObject() {
    clear();
}

void cXMLObject::clear() {
    children_.clear();
    attributes_.clear();
}

void cXMLObject::parse(const std::string& text) {
    clear();
    name_.clear();
    std::string::size_type lt = text.find('<');
    if (lt == npos) return;
    std::string::size_type gt = text.find('>', lt);
    if (gt == npos) return;
    StartTag head = readStartTag(text, lt, gt);
    name_ = head.name;
    readAttributes(head.attributes);
    Taken t;
    try {
        t = takeElement(text, lt, gt);
    } catch (const cXMLError& e) {
        // This element's own end tag is missing: shown here, and the element has no children.
        e.show();
        return;
    }
    parseContent(normalize(t.content));
}

void cXMLObject::readAttributes(const std::string& text) {
    std::string rest = normalizeBlanks(text);
    while (!rest.empty()) {
        std::string::size_type eq = rest.find('=');
        std::string name = rest.substr(0, eq);
        name.erase(name.find_last_not_of(' ') + 1);
        std::string::size_type open = rest.find('"', eq == npos ? 0 : eq + 1);
        std::string::size_type close = open == npos ? npos : rest.find('"', open + 1);
        // Without a closing quote nothing more can be read.
        if (close == npos) return;
        attributes_[name] = rest.substr(open + 1, close - open - 1);
        std::string::size_type next = rest.find_first_not_of(' ', close + 1);
        rest.erase(0, next == npos ? rest.size() : next);
    }
}

void cXMLObject::parseContent(const std::string& text) {
    readContent(text, 1);
}

void cXMLObject::readContent(const std::string& text, int level) {
    if (level > kMaxNesting) {
        throw cXMLError("Error parsing XMLObject: elements nested deeper than " +
                            std::to_string(kMaxNesting) + " levels",
                        __LINE__);
    }
    children_.clear();
    std::string::size_type pos = 0;
    while (pos < text.size()) {
        std::string::size_type lt = text.find('<', pos);
        if (lt == npos) break;
        if (lt > pos) appendChild(new cXMLText(text.substr(pos, lt - pos)));
        std::string::size_type gt = text.find('>', lt);
        if (gt == npos) {
            // A "<" that no ">" follows is text.
            pos = lt;
            break;
        }
        Taken t = takeElement(text, lt, gt);
        appendChild(new cXMLObject(t.tag.name, t.content, t.tag.attributes, level + 1));
        pos = t.end;
    }
    if (pos < text.size()) appendChild(new cXMLText(text.substr(pos)));
}

std::string cXMLObject::value() {
    std::string out;
    for (const cXMLNodePtr& c : children_) out += c->toText();
    return out;
}

std::string cXMLObject::attributesText() {
    std::string out;
    for (const auto& a : attributes_) out += a.first + "=\"" + a.second + "\" ";
    if (!out.empty()) out.pop_back();
    return out;
}

std::string cXMLObject::attribute(const std::string& name) {
    return attributes_[name];
}

std::string cXMLObject::toText() {
    std::string out = "<" + name_;
    if (!attributes_.empty()) out += " " + attributesText();
    return out + ">" + value() + "</" + name_ + ">";
}

void cXMLObject::append(const std::string& text) {
    setContent(value() + text);
}

void cXMLObject::write(std::ostream& out, int indent) {
    std::string blanks(std::max(indent, 0), ' ');
    out << blanks << "<" << name_;
    if (!attributes_.empty()) out << " " << attributesText();
    if (children_.empty()) {
        out << "/>\n";
        return;
    }
    out << ">\n";
    for (const cXMLNodePtr& c : children_) c->write(out, indent + 4);
    out << blanks << "</" << name_ << ">\n";
}

bool cXMLObject::writeFile(const std::string&) {
    return false;
}

void cXMLObject::parseText(const char* text) {
    parse(normalize(text != nullptr ? text : ""));
}

void cXMLObject::parseString(const std::string& text) {
    parse(normalize(text));
}

void cXMLObject::setAttribute(const std::string& name, const std::string& value) {
    attributes_[name] = value;
}

void cXMLObject::setContent(const std::string& text) {
    children_.clear();
    parseContent(text);
}

void cXMLObject::appendChild(cXMLNode* node) {
    if (node != nullptr) children_.emplace_back(node);
}

cXMLObject* cXMLObject::findChild(const std::string& name, int n) {
    // No child comes before the first (a path's index of other characters than digits can be
    // negative), and counting down from one would overflow.
    if (n < 0) return nullptr;
    for (const cXMLNodePtr& c : children_) {
        cXMLObject* element = dynamic_cast<cXMLObject*>(c.get());
        if (element != nullptr && element->name_ == name && n-- == 0) return element;
    }
    return nullptr;
}

bool cXMLObject::isUsablePath(const std::string& path) {
    return path.size() <= kMaxPathLength &&
           std::count(path.begin(), path.end(), '/') < static_cast<long>(kMaxPathDepth);
}

cXMLObject* cXMLObject::child(const std::string& path) {
    if (!isUsablePath(path)) return nullptr;
    cXMLObject* at = this;
    std::string_view rest(path);
    for (;;) {
        const std::string_view::size_type slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        std::string_view name = component;
        int64_t index = 0;
        const std::string_view::size_type lt = component.find('<');
        if (lt != npos) {
            name = component.substr(0, lt);
            for (auto i = lt + 1; i < component.size() && component[i] != '>'; ++i) {
                index = std::clamp<int64_t>(index * 10 + (component[i] - '0'), INT_MIN, INT_MAX);
            }
        }
        cXMLObject* found = at->findChild(std::string(name), static_cast<int>(index));
        if (found == nullptr) {
            // The appended element is where the lookup goes on, whatever the index asked for.
            found = new cXMLObject();
            found->name_ = std::string(name);
            at->appendChild(found);
        }
        if (slash == npos) return found;
        at = found;
        rest.remove_prefix(slash + 1);
    }
}

// --- cXMLObjectHolder ---

cXMLObjectHolder::cXMLObjectHolder() : element_(new cXMLObject()) {}

cXMLObjectHolder::cXMLObjectHolder(cXMLObject* element) {
    setElement(element);
}

void cXMLObjectHolder::setElement(cXMLObject* element) {
    element_.reset(element != nullptr ? element : new cXMLObject());
}

void cXMLObjectHolder::parse(const std::string& text) {
    element_.reset(new cXMLObject(normalize(text)));
}

std::string cXMLObjectHolder::value() {
    return element_->toText();
}
std::string cXMLObjectHolder::toText() {
    return element_->toText();
}
void cXMLObjectHolder::append(const std::string& text) {
    element_->append(text);
}
void cXMLObjectHolder::write(std::ostream& out, int) {
    element_->write(out, 0);
}

void cXMLObjectHolder::parseContent(const std::string& text) {
    element_.reset(new cXMLObject(text));
}

cXMLObject* cXMLObjectHolder::child(const std::string& path) {
    if (!cXMLObject::isUsablePath(path)) return nullptr;
    std::string p = path;
    if (!p.empty() && p.back() == '/') p.pop_back();
    if (!p.empty() && p.front() == '/') p.erase(0, 1);
    std::string::size_type slash = p.find('/');
    if (p.substr(0, slash) != element_->name() || slash == npos) return element_.get();
    return element_->child(p.substr(slash + 1));
}
