/*
 * Checks the XML reader, the lookup of elements by path, and the two written forms of a tree. Most
 * tests read a short document and compare toText, which gives one line with attributes in name
 * order and empty elements as a start and end tag. Errors either travel as cXMLError or appear in
 * a message box, which BoxRecorder catches. Lookup through child adds what is missing, whereas
 * findChild only answers, so the two can't be exchanged. cXMLObjectHolder owns one root element
 * and takes paths that start with the root's name.
 */
#include "foundation/XMLObject.h"
#include "platform/MessageBox.h"
#include "support/Bounded.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records every message box instead of printing it.
class BoxRecorder {
public:
    struct Box {
        std::string text, title;
    };
    BoxRecorder() {
        // The handler keeps a pointer to this object, so the recorder must stay where it is while
        // boxes can appear. Its destructor takes the handler away again.
        platform::setMessageBoxHandler(
            [this](const void*, const std::string& text, const std::string& title, unsigned) {
                boxes.push_back({text, title});
                return int(platform::answerOk);
            });
    }
    ~BoxRecorder() { platform::setMessageBoxHandler(nullptr); }
    std::vector<Box> boxes;
};

// Reads through the constructor and not through parse, so that a missing end tag arrives as an
// exception instead of a box.
std::string oneLine(const std::string& document) {
    return cXMLObject(document).toText();
}

TEST(XMLRead, OneLineForms) {
    // Blanks at the ends of a text are cut, but two blanks inside it stay two. A line break with a
    // tab becomes a single blank. The last of two attributes with the same name wins, and an
    // unterminated comment swallows the rest of the document.
    struct Case {
        const char* document;
        const char* text;
    } cases[] = {
        {"", "<></>"},
        {"<br/>", "<br></br>"},
        {"<?xml version=\"1.0\"?>\n<!-- note -->\n<root>\n\t<a x=\"1\">hello\n\tworld</a>\n\t<b/>\n"
         "</root>\n",
         "<root><a x=\"1\">hello world</a><b></b></root>"},
        {"<a>  two  blanks  </a>", "<a>two  blanks</a>"},
        {"<a><!-- x --> y</a>", "<a>y</a>"},
        {"<a>x</a><!-- unterminated <b>lost</b>", "<a>x</a>"},
        {"--> <a>kept</a><!-- cut to the end", "<a>kept</a>"},
        {"<item value=\"1\" name=\"x\"/>", "<item name=\"x\" value=\"1\"></item>"},
        {"<a k=\"first\" k=\"second\"></a>", "<a k=\"second\"></a>"},
        {"<a k=\"v\"  m=\"w\"/>", "<a k=\"v\" m=\"w\"></a>"},
        {"<a>1 < 2</a>", "<a>1< 2</a>"}, // a "<" without ">" stays text
        {"<a>text<b>1</b>tail</a>", "<a>text<b>1</b>tail</a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(oneLine(c.document), c.text) << c.document;
}

TEST(XMLRead, NoControlCharactersOrBlankRunsBetweenElements) {
    cXMLObject root("<root>\r\n\t<a>one\ttwo</a>\n  \t<b>three</b>\n</root>");
    // Line breaks and indentation between elements must not become text children, or there would
    // be more than two.
    ASSERT_EQ(root.childCount(), 2u);
    EXPECT_EQ(root.findChild("a", 0)->value(), "one two");
    EXPECT_EQ(root.findChild("b", 0)->value(), "three");
}

TEST(XMLRead, NestedElementsOfTheSameName) {
    cXMLObject outer("<a><a>x</a>y</a>");
    // Text runs are children too, with an empty name. The first end tag closes the inner element,
    // so y belongs to the outer one as its second child.
    ASSERT_EQ(outer.childCount(), 2u);
    EXPECT_EQ(outer.childAt(0)->name(), "a");
    EXPECT_EQ(outer.childAt(0)->value(), "x");
    EXPECT_EQ(outer.childAt(1)->name(), "");
    EXPECT_EQ(outer.childAt(1)->value(), "y");

    // A self-closing element of the same name does not count as open.
    cXMLObject self("<a><a/>z</a><b/>");
    ASSERT_EQ(self.childCount(), 2u);
    EXPECT_EQ(self.toText(), "<a><a></a>z</a>");

    cXMLObject deep("<d><d><d>1</d></d><d x=\"2\">2</d></d>");
    EXPECT_EQ(deep.toText(), "<d><d><d>1</d></d><d x=\"2\">2</d></d>");
}

TEST(XMLRead, MissingEndTagInParseIsShownAndKeepsTheHead) {
    BoxRecorder boxes;
    cXMLObject element;
    // Only the element's own end tag is missing. Name and attributes are taken from the start tag,
    // but the content is given up, even the complete child b.
    element.parse("<a k=\"v\"><b>1</b>");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "cXMLError");
    const std::string& text = boxes.boxes[0].text;
    EXPECT_EQ(text.rfind("Error parsing XMLObject: missing <a> to </a> in line ", 0), 0u) << text;
    // The last character must be a digit, which rules out "in line unknown", the text for an error
    // without a line.
    EXPECT_TRUE(text.back() >= '0' && text.back() <= '9') << text;
    EXPECT_EQ(element.name(), "a");
    EXPECT_EQ(element.attributesText(), "k=\"v\"");
    EXPECT_EQ(element.childCount(), 0u);
}

TEST(XMLRead, MissingEndTagElsewhereTravelsToTheCaller) {
    BoxRecorder boxes;
    try {
        cXMLObject("<a>no end");
        // Reached only if the constructor didn't throw.
        FAIL() << "no error";
    } catch (const cXMLError& e) {
        EXPECT_EQ(e.message(), "Error parsing XMLObject: missing <a> to </a>");
        EXPECT_NE(e.line(), 0);
    }
    // A child's missing end tag inside parse is not the element's own.
    cXMLObject element;
    // Parse shows a box only for the end tag of the element it is called on. Here b lacks its end,
    // so the error is thrown and no box appears.
    EXPECT_THROW(element.parse("<a><b>1</a>"), cXMLError);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(XMLError, Text) {
    EXPECT_EQ(cXMLError("bad", 12).text(), "bad in line 12");
    EXPECT_EQ(cXMLError("bad", 0).text(), "bad in line unknown");
}

TEST(XMLRead, EveryLoopFinishes) {
    // An empty name, attributes without closing quotes, and stray brackets.
    struct Case {
        const char* document;
        const char* text;
    } cases[] = {
        {"<></>", "<></>"},
        {"<><></></>", "<><></></>"},
        {"<a k=\"open></a>", "<a></a>"},
        {"<a k=\"1\" m=\"open></a>", "<a k=\"1\"></a>"},
        {"<a k></a>", "<a></a>"},
        {">>><<<", "<></>"},
        {"<<a>>x</a>", "error"}, // the name "<a" has no end tag
    };
    BoxRecorder boxes;
    for (const Case& c : cases) {
        try {
            // For the case that expects an error this comparison fails if nothing is thrown, so
            // both outcomes are checked.
            EXPECT_EQ(oneLine(c.document), c.text) << c.document;
        } catch (const cXMLError& e) {
            // One side is made a std::string so that the contents are compared and not two
            // pointers.
            EXPECT_EQ(c.text, std::string("error")) << c.document << ": " << e.text();
        }
    }
    cXMLObject empty;
    empty.parse("<>abc");
    EXPECT_EQ(empty.name(), "");
    // The one box comes from the parse call just above. Errors in the loop were thrown by the
    // constructor and showed none.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(XMLLookup, PathCreatesMissingElements) {
    cXMLObject english("<english></english>");
    cXMLObject* line = english.child("StatePanel/line1_1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name(), "line1_1");
    EXPECT_EQ(line->value(), "");
    EXPECT_EQ(english.toText(), "<english><StatePanel><line1_1></line1_1></StatePanel></english>");
    // The second lookup must find the element that the first one made, and not add another.
    EXPECT_EQ(english.child("StatePanel/line1_1"), line);

    cXMLObject list("<l><i>0</i><i>1</i><i>2</i></l>");
    // The index in angle brackets counts elements of that name from zero, so this is the third
    // one. Without an index the first is meant.
    EXPECT_EQ(list.child("i<2>")->value(), "2");
    EXPECT_EQ(list.child("i")->value(), "0");
    EXPECT_EQ(list.child("i<12>")->value(), "");
    // An index beyond the last adds one element and doesn't fill the gap: three become four, not
    // thirteen.
    EXPECT_EQ(list.childCount(), 4u);
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST(XMLLookup, PathsBeyondTheBoundsAreLookedUpNowhere) {
    // 64 names and 1024 characters at most; a deeper or longer path adds nothing to the tree.
    const std::string deepest = repeated("x/", 63) + "x";
    struct Case {
        std::string path;
        bool found;
    } cases[] = {
        {deepest, true},
        {deepest + "/x", false},
        {std::string(1024, 'n'), true},
        {std::string(1025, 'n'), false},
        {repeated("x/", 100000), false},
        {repeated("x/", 500000), false},
    };
    const auto lookUpAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path.size());
            cXMLObject root("<english></english>");
            cXMLObject* found = root.child(c.path);
            EXPECT_EQ(found != nullptr, c.found);
            // A refused path must leave the tree as it was. No partial branch may remain.
            EXPECT_EQ(root.childCount(), c.found ? 1u : 0u);
            cXMLObjectHolder holder(new cXMLObject("<dir></dir>"));
            // The prefix counts as well: the path of 64 names gets 65 and the one of 1024
            // characters gets 1028. The expectation therefore comes from isUsablePath for the
            // whole path and not from the table.
            EXPECT_EQ(holder.child("dir/" + c.path) != nullptr,
                      cXMLObject::isUsablePath("dir/" + c.path));
        }
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, lookUpAll));
}

TEST(XMLRead, NestingIsBounded) {
    // For depth 2 this gives <a><a>x</a></a>. The text is already in the form toText writes, so it
    // serves as input and as expected result.
    const auto nested = [](int depth) {
        return repeated("<a>", depth) + "x" + repeated("</a>", depth);
    };
    const auto readAll = [&] {
        cXMLObject deepest(nested(100));
        EXPECT_EQ(deepest.toText(), nested(100));
        // Deeper documents, however deep, raise the reader's error instead of recursing on.
        for (int depth : {101, 100000}) {
            try {
                cXMLObject element(nested(depth));
                // ADD_FAILURE records the failure without leaving the lambda, so the other depth
                // is still tried.
                ADD_FAILURE() << depth << " levels were read";
            } catch (const cXMLError& e) {
                EXPECT_NE(e.message().find("nested deeper than 100 levels"), std::string::npos);
            }
        }
        // The count starts again with the next document.
        EXPECT_NO_THROW(cXMLObject(nested(100)));
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, readAll));
}

TEST(XMLRead, AnEndTagInsideAStartTagEndsNothing) {
    // The start tag ends at its first ">", inside the quotes; the end tag there is not the
    // element's end.
    EXPECT_EQ(cXMLObject("<r><a k=\"</a>\">x</a></r>").toText(), "<r><a>\">x</a></r>");
    // Taken as the end, such a tag gave every element the rest of the text as content, and
    // each element more doubled the work. Here the last element lacks its end tag.
    const std::string text = "<r>" + repeated("<a k=\"</a>\">x", 40) + "</a></r>";
    // The braces are needed: with parentheses the statement would declare a variable named text
    // instead of reading the document.
    const auto read = [&] { EXPECT_THROW(cXMLObject{text}, cXMLError); };
    EXPECT_TRUE(testsupport::finishesWithin(20, read));
}

TEST(XMLLookup, FindChildAnswersElementsOnly) {
    cXMLObject mixed("<m>text<a>1</a>more</m>");
    // Text runs have an empty name as well, but a search for the empty name must not return one.
    EXPECT_EQ(mixed.findChild("", 0), nullptr);
    EXPECT_EQ(mixed.findChild("a", 0)->value(), "1");
    EXPECT_EQ(mixed.findChild("a", 1), nullptr);
    // An index of other characters than digits counts below the first child: none is found
    // there, down to the lowest index, and the lookup makes a new element.
    EXPECT_EQ(mixed.findChild("a", INT_MIN), nullptr);
    cXMLObject* below = mixed.child("a<" + std::string(12, '\x01') + ">");
    ASSERT_NE(below, nullptr);
    // The new element is now the second a, at the index where nothing was found before.
    EXPECT_EQ(mixed.findChild("a", 1), below);
    // A path of an empty name makes an element instead of answering a text run.
    cXMLObject* made = mixed.child("");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "");
}

TEST(XMLAttributes, MissingAttributeIsAdded) {
    cXMLObject a("<a/>");
    // Asking for a missing attribute is not a pure read: it leaves an empty k behind, which then
    // shows up in the written text.
    EXPECT_EQ(a.attribute("k"), "");
    EXPECT_EQ(a.attributesText(), "k=\"\"");
    a.setAttribute("k", "1");
    a.setAttribute("b", "2");
    EXPECT_EQ(a.toText(), "<a b=\"2\" k=\"1\"></a>");
}

// The argument is the column of the outermost tag, and each level adds four blanks. Starting at 4,
// b stands at 8 and c at 12. An element without children is written as one closed tag here, unlike
// in toText.
TEST(XMLWrite, IndentedForms) {
    struct Case {
        const char* document;
        int indent;
        const char* written;
    } cases[] = {
        {"<a/>", 0, "<a/>\n"},
        {"<a k=\"1\"/>", 2, "  <a k=\"1\"/>\n"},
        {"<dir name=\"p\"><item name=\"x\" value=\"1\"/>text</dir>", 0,
         "<dir name=\"p\">\n    <item name=\"x\" value=\"1\"/>\n    text\n</dir>\n"},
        {"<a><b><c/></b></a>", 4,
         "    <a>\n        <b>\n            <c/>\n        </b>\n    </a>\n"},
    };
    for (const Case& c : cases) {
        cXMLObject element(c.document);
        std::ostringstream out;
        element.write(out, c.indent);
        EXPECT_EQ(out.str(), c.written) << c.document;
    }
}

TEST(XMLWrite, DocumentFileOfAHolder) {
    std::string path = testing::TempDir() + "xml_document_test.xml";
    cXMLObjectHolder holder(new cXMLObject("<s><t>1</t></s>"));
    ASSERT_TRUE(holder.writeFile(path));
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(),
              "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\n\n<s>\n    <t>\n        1\n"
              "    </t>\n</s>\n");
    std::remove(path.c_str());
    // A folder that doesn't exist gives false and no exception.
    EXPECT_FALSE(holder.writeFile(testing::TempDir() + "no/such/folder/x.xml"));

    // A link in the document's place is replaced, not written through.
    testsupport::TempDir dir;
    testsupport::writeText(dir.file("victim"), "precious");
    std::filesystem::create_symlink(dir.file("victim"), dir.file("doc.xml"));
    ASSERT_TRUE(holder.writeFile(dir.file("doc.xml")));
    EXPECT_EQ(testsupport::readText(dir.file("victim")), "precious");
    // content still holds what the first file contained, so it serves as the expected text for the
    // same holder.
    EXPECT_EQ(testsupport::readText(dir.file("doc.xml")), content.str());
}

TEST(XMLHolder, AlwaysHoldsAnElement) {
    cXMLObjectHolder holder;
    ASSERT_NE(holder.element(), nullptr);
    EXPECT_EQ(holder.toText(), "<></>");
    // Setting null leaves an element in place, so callers may use element() without checking for
    // it.
    holder.setElement(nullptr);
    ASSERT_NE(holder.element(), nullptr);

    holder.parse("<?xml version=\"1.0\"?>\n<dir name=\"p\"><item name=\"x\"/></dir>");
    EXPECT_EQ(holder.toText(), "<dir name=\"p\"><item name=\"x\"></item></dir>");
    // A failed read keeps what was held.
    EXPECT_THROW(holder.parse("<dir>"), cXMLError);
    ASSERT_NE(holder.element(), nullptr);
    EXPECT_EQ(holder.element()->name(), "dir");
}

TEST(XMLHolder, PathLookup) {
    cXMLObjectHolder holder(new cXMLObject("<dir><a>1</a></dir>"));
    cXMLObject* root = holder.element();
    EXPECT_EQ(holder.child("dir"), root);
    EXPECT_EQ(holder.child("/dir/"), root);
    // The first name of the path stands for the held element. If it doesn't match, the answer is
    // that element itself and not null, even though it has a child a.
    EXPECT_EQ(holder.child("other/a"), root);
    EXPECT_EQ(holder.child("dir/a")->value(), "1");
    // Slashes at the ends don't count, and missing elements below the root are made as in
    // cXMLObject::child: both b and c are new.
    EXPECT_EQ(holder.child("/dir/b/c")->name(), "c");
}

TEST(XMLNode, AppendAndAssign) {
    cXMLObject tree("<dir/>");
    // On an element, append reads the text as XML and adds the result as a child. On a cXMLText,
    // further below, it only joins the characters.
    tree.append("<item name=\"language\" value=\"german\"/>");
    EXPECT_EQ(tree.toText(), "<dir><item name=\"language\" value=\"german\"></item></dir>");

    cXMLObjectHolder holder(new cXMLObject("<dir/>"));
    holder.append("<item/>");
    EXPECT_EQ(holder.toText(), "<dir><item></item></dir>");

    cXMLText text("abc");
    text.append("def");
    EXPECT_EQ(text.toText(), "abcdef");

    cXMLObject copy(tree);
    EXPECT_EQ(copy.toText(), tree.toText());
    cXMLObject assigned;
    // Assigning from a holder takes over the tree of its element, children included.
    assigned.assign(holder);
    EXPECT_EQ(assigned.toText(), "<dir><item></item></dir>");
}

} // namespace
