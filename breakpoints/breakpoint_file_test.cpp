/*
 * Runs the breakpoint file functions against real files in a temporary folder. The tests cover a
 * write and a read back, input without a root element, and the errors raised when a path cannot be
 * opened or replaced. Expected contents come from FormatBreakpointXML, so the XML layout itself is
 * not checked here.
 */
#include "breakpoints/breakpoint_file.h"

#include <windows.h>

#include "breakpoints/breakpoint_xml_writer.h"
#include "platform/file.h"
#include "testing/temp_folder.h"

namespace {

class BreakpointFileTest : public testing_support::TempFolderTest {};

// The line is the only thing that differs between two such records, so a changed order shows in
// the output.
BreakpointXMLData At(const char* line) {
    BreakpointXMLData data;
    data.TextPosition.FileName = ".\\a.cpp";
    data.TextPosition.startLine = line;
    data.Labels = "R&D";
    return data;
}

}  // namespace

TEST_F(BreakpointFileTest, WritesTheDocumentAndReplacesAnExistingFile) {
    // Far longer than the new document, so any old bytes left behind it would make the comparison
    // fail.
    WriteBytes("out.xml", std::string(100000, 'x'));
    std::vector<BreakpointXMLData> list = {At("3"), At("1")};
    WriteBreakpointXML(PathOf("out.xml"), list);
    EXPECT_EQ(ReadAll("out.xml"), FormatBreakpointXML(list));
}

TEST_F(BreakpointFileTest, ReadsBackWhatWasWritten) {
    std::vector<BreakpointXMLData> list = {At("3"), At("1")};
    WriteBreakpointXML(PathOf("out.xml"), list);
    std::vector<BreakpointXMLData> back;
    ASSERT_TRUE(ReadBreakpointXML(PathOf("out.xml"), back));
    // The records are compared through their written form, so a field that the writer leaves out
    // takes no part in this check.
    EXPECT_EQ(FormatBreakpointXML(back), FormatBreakpointXML(list));
}

TEST_F(BreakpointFileTest, FileWithoutRootElementIsNotABreakpointCollection) {
    WriteBytes("empty.xml", "");
    WriteBytes("text.xml", "just some text\r\n");
    std::vector<BreakpointXMLData> list;
    EXPECT_FALSE(ReadBreakpointXML(PathOf("empty.xml"), list));
    EXPECT_FALSE(ReadBreakpointXML(PathOf("text.xml"), list));
    EXPECT_TRUE(list.empty());
}

TEST_F(BreakpointFileTest, FailuresRaiseTheFileErrorNamingTheFile) {
    struct Row {
        const char* name;
        std::string path;
        bool write;
    } rows[] = {
        {"read a missing file", PathOf("missing.xml"), false},
        {"write into a missing folder", PathOf("no\\such\\folder\\out.xml"), true},
        {"write onto a folder", Folder(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BreakpointXMLData> list;
        try {
            if (row.write) {
                WriteBreakpointXML(row.path, list);
            } else {
                ReadBreakpointXML(row.path, list);
            }
            // Reached only when the call returns normally; without it, a missing exception would
            // let the row pass.
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.Path(), row.path);
            EXPECT_NE(error.Code(), 0u);
            EXPECT_FALSE(error.Reason().empty());
            EXPECT_NE(std::string(error.what()).find(row.path), std::string::npos);
        }
    }
}

TEST_F(BreakpointFileTest, FileHeldOpenWithoutSharingCannotBeWritten) {
    WriteBytes("locked.xml", "old");
    // A share mode of 0 refuses every other open of the file until this handle is closed.
    HANDLE holder = CreateFileA(PathOf("locked.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_THROW(WriteBreakpointXML(PathOf("locked.xml"), {}), platform::FileError);
    // The handle has to go first, because it would keep ReadAll from opening the file too.
    CloseHandle(holder);
    EXPECT_EQ(ReadAll("locked.xml"), "old");
}
