// The fixture of whole runs under Wine: the real dialog, the files beside the executable kept for
// the test, message boxes answered, the status window's texts and the run log read back.
#ifndef HITMAPPER_APP_RUN_TEST_FIXTURE_H_
#define HITMAPPER_APP_RUN_TEST_FIXTURE_H_

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "app/hitmapperdlg.h"
#include "app/resource.h"
#include "breakpoints/breakpoint_file.h"
#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/tracepoint.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/pickers.h"
#include "protocol/messages.h"
#include "run/ui_texts.h"
#include "testing/comparer_stand_in.h"
#include "testing/processes.h"
#include "testing/temp_folder.h"
#include "testing/test_data.h"
#include "testing/window_driver.h"

namespace run_testing {

using testing_support::PumpUntil;

inline std::vector<std::string> g_StatusTexts;

// Keeps every progress text the status window is given.
inline LRESULT CALLBACK WatchStatusTexts(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == IDC_STATUS_TEXT &&
        call->lParam != 0) {
        std::string text = reinterpret_cast<const char*>(call->lParam);
        if (text != "スタティック") g_StatusTexts.push_back(text);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

inline const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<BreakpointCollection xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "\t<Breakpoints>\n";
inline const char kTail[] = "\t</Breakpoints>\n</BreakpointCollection>\n";

inline std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return text;
}

// The block of a new breakpoint with the default version texts.
inline std::string NewBlock(const std::string& file, int line, const std::string& label) {
    std::string n = std::to_string(line);
    return "\t\t<Breakpoint>\n\t\t\t<Version>15</Version>\n\t\t\t<IsEnabled>1</IsEnabled>\n"
           "\t\t\t<IsVisible>1</IsVisible>\n\t\t\t<IsEmulated>0</IsEmulated>\n\t\t\t<IsCondition>0</IsCondition>\n"
           "\t\t\t<ConditionType>WhenTrue</ConditionType>\n\t\t\t<LocationType>SourceLocation</LocationType>\n"
           "\t\t\t<TextPosition>\n\t\t\t\t<Version>4</Version>\n\t\t\t\t<FileName>" +
           file + "</FileName>\n\t\t\t\t<startLine>" + n + "</startLine>\n\t\t\t\t<StartColumn>0</StartColumn>\n" +
           "\t\t\t\t<EndLine>" + n +
           "</EndLine>\n\t\t\t\t<EndColumn>0</EndColumn>\n\t\t\t\t<MarkerId>71</MarkerId>\n"
           "\t\t\t\t<IsLineBased>0</IsLineBased>\n\t\t\t\t<IsDocumentPathNotFound>0</IsDocumentPathNotFound>\n"
           "\t\t\t\t<ShouldUpdateTextSpan>1</ShouldUpdateTextSpan>\n\t\t\t\t<Checksum>\n"
           "\t\t\t\t\t<Version>1</Version>\n\t\t\t\t\t<Algorithm>00000000-0000-0000-0000-000000000000</Algorithm>\n"
           "\t\t\t\t\t<ByteCount>0</ByteCount>\n\t\t\t\t\t<Bytes />\n\t\t\t\t</Checksum>\n\t\t\t</TextPosition>\n"
           "\t\t\t<HitCountType>NoHitCount</HitCountType>\n\t\t\t<HitCountTarget>1</HitCountTarget>\n"
           "\t\t\t<Language>3f5162f8-07c6-11d3-9053-00c04fa302a1</Language>\n\t\t\t<IsMapped>0</IsMapped>\n"
           "\t\t\t<BreakpointType>PendingBreakpoint</BreakpointType>\n\t\t\t<AddressLocation>\n"
           "\t\t\t\t<Version>0</Version>\n\t\t\t\t<MarkerId>0</MarkerId>\n\t\t\t\t<FunctionLine>0</FunctionLine>\n"
           "\t\t\t\t<FunctionColumn>0</FunctionColumn>\n"
           "\t\t\t\t<Language>00000000-0000-0000-0000-000000000000</Language>\n\t\t\t</AddressLocation>\n"
           "\t\t\t<DataCount>4</DataCount>\n\t\t\t<IsTracepointActive>0</IsTracepointActive>\n"
           "\t\t\t<IsBreakWhenHit>1</IsBreakWhenHit>\n\t\t\t<IsRunMacroWhenHit>0</IsRunMacroWhenHit>\n"
           "\t\t\t<UseChecksum>1</UseChecksum>\n" +
           (label.empty() ? std::string("\t\t\t<Labels />\n") : "\t\t\t<Labels>" + label + "</Labels>\n") +
           "\t\t\t<RequestRemapped>0</RequestRemapped>\n\t\t\t<parentIndex>-1</parentIndex>\n\t\t</Breakpoint>\n";
}

// An exported breakpoint: every field given, written the way the writer writes it.
inline std::string InputBlock(const std::string& file, int line, const char* enabled) {
    std::string block = NewBlock(file, line, "");
    auto set = [&](const std::string& from, const std::string& to) {
        block.replace(block.find(from), from.size(), to);
    };
    set("<IsEnabled>1</IsEnabled>", std::string("<IsEnabled>") + enabled + "</IsEnabled>");
    set("<StartColumn>0</StartColumn>", "<StartColumn>4</StartColumn>");
    set("<HitCountType>NoHitCount</HitCountType>", "<HitCountType>WhenEqual</HitCountType>");
    set("<Labels />", "<Labels>\n\t\t\t\t<String>mine</String>\n\t\t\t</Labels>");
    return block;
}

class RunTest : public testing_support::WorkingFolderTest {
  protected:
    void SetUp() override {
        WorkingFolderTest::SetUp();
        testing_support::WriteBytes(platform::ExecutableFolder() + "NoneFile.dat", "");
        SetEnvironmentVariableA("HITMAPPER_STAND_IN", nullptr);
        SetEnvironmentVariableA("HITMAPPER_STAND_IN_RECORD", nullptr);
        platform::SetApplicationName("Hitmapper");
        g_FirstPaint = true;
        g_pMainDlg = nullptr;
        g_StatusTexts.clear();
        m_Hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchStatusTexts, nullptr, GetCurrentThreadId());
        m_Boxes = std::make_unique<testing_support::MessageBoxAnswerer>(GetCurrentThreadId(), "Hitmapper");
        OpenDialog();
        // Released one pair at a time by Release(); a stand-in in "gate" mode waits for it.
        std::string gate = kStandInGatePrefix + std::to_string(GetCurrentProcessId());
        SetEnvironmentVariableA(kStandInGateVariable, gate.c_str());
        m_Gate = CreateEventA(nullptr, FALSE, FALSE, gate.c_str());
    }

    void TearDown() override {
        m_Dialog.reset();
        m_Boxes.reset();
        CloseHandle(m_Gate);
        platform::faults::Reset();
        UnhookWindowsHookEx(m_Hook);
        testing_support::WriteBytes(platform::ExecutableFolder() + "NoneFile.dat", "");
        WorkingFolderTest::TearDown();
    }

    // A new main dialog, as at a start of the program, once its first paint has come.
    void OpenDialog() {
        m_Dialog.reset();
        g_FirstPaint = true;
        g_pMainDlg = nullptr;
        m_Dialog = std::make_unique<CHitmapperDlg>();
        ASSERT_TRUE(m_Dialog->Create(nullptr));
        ASSERT_TRUE(PumpUntil([&] { return g_pMainDlg == m_Dialog.get(); }));
    }

    CHitmapperDlg& Dialog() { return *m_Dialog; }

    // Lets one stand-in in "gate" mode complete.
    void Release() { SetEvent(m_Gate); }

    void PressGenerate() { SendMessageA(Dialog().Handle(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_GENERATE, BN_CLICKED), 0); }
    void PressStatusButton() {
        HWND status = Dialog().m_StatusDialog.Handle();
        SendMessageA(status, WM_COMMAND, MAKEWPARAM(IDC_STATUS_ABORT, BN_CLICKED), 0);
    }
    bool StatusShows(const std::string& text) {
        return PumpUntil([&] { return !g_StatusTexts.empty() && g_StatusTexts.back() == text; });
    }
    std::size_t WrittenBreakpoints(const std::string& name) {
        std::vector<BreakpointXMLData> written;
        EXPECT_TRUE(ParseBreakpointXML(ReadAll(name), written));
        return written.size();
    }

    void Fill(const std::string& before, const std::string& after, const std::string& sln, const std::string& input,
              const std::string& output) {
        Dialog().SetItemText(IDC_MAIN_BEFORE_FOLDER, before);
        Dialog().SetItemText(IDC_MAIN_AFTER_FOLDER, after);
        Dialog().SetItemText(IDC_MAIN_SLN_FOLDER, sln);
        Dialog().SetItemText(IDC_MAIN_INPUT_FILE, input);
        Dialog().SetItemText(IDC_MAIN_OUTPUT_FILE, output);
    }

    void UseStandIn(const char* behaviour) {
        Dialog().m_ComparerPath = platform::ExecutableFolder() + "comparer_stand_in.exe";
        SetEnvironmentVariableA("HITMAPPER_STAND_IN", behaviour);
    }

    // Presses Generate and waits until the run is over: inputs enabled, status window gone.
    bool Generate() {
        SendMessageA(Dialog().Handle(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_GENERATE, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Dialog().Item(IDC_MAIN_GENERATE)));
        return WaitForIdle();
    }

    // Waits until the run is over, however long it takes on a loaded machine: false only when the
    // run has stalled, nothing of it moving for a minute.
    bool WaitForIdle() {
        return WhileRunMoves([&] {
            return Dialog().m_Run == nullptr && IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)) &&
                   Dialog().m_StatusDialog.Handle() == nullptr;
        });
    }

    // Waits until done holds while a run moves: its messages come, the status window's progress
    // text changes or the run log grows. False once nothing of it has moved for a minute.
    bool WhileRunMoves(const std::function<bool()>& done) {
        return testing_support::PumpWhileMoving(done, [&] { return RunProgress(); });
    }

    // The status window's progress texts and the length of the run log, which change as a run moves.
    std::uint64_t RunProgress() {
        WIN32_FILE_ATTRIBUTE_DATA log{};
        const std::uint64_t logLength =
            GetFileAttributesExA(PathOf("LogFile.txt").c_str(), GetFileExInfoStandard, &log) ? log.nFileSizeLow : 0;
        return g_StatusTexts.size() + logLength;
    }

    // The texts of the run log's lines.
    std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        if (!testing_support::FileExists(PathOf("LogFile.txt"))) return texts;
        std::string log = ReadAll("LogFile.txt");
        for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            texts.push_back(log.substr(start + 24, end - start - 24));
        }
        return texts;
    }

    std::vector<std::string> Messages() { return m_Boxes->Texts(); }

    // Two trees under the temporary folder, "old" and "new", and the solution folder above them.
    void WriteTrees(int differingPairs) {
        for (int i = 0; i < differingPairs; ++i) {
            WriteBytes("old\\f" + std::to_string(i) + ".cpp", "a\n");
            WriteBytes("new\\f" + std::to_string(i) + ".cpp", "b\n");
        }
    }

    const std::string m_Ini = platform::ExecutableFolder() + "Hitmapper.ini";
    testing_support::FileSetAside m_IniAside{m_Ini};
    HHOOK m_Hook = nullptr;
    HANDLE m_Gate = nullptr;
    std::unique_ptr<CHitmapperDlg> m_Dialog;
    std::unique_ptr<testing_support::MessageBoxAnswerer> m_Boxes;
};

}  // namespace run_testing

#endif  // HITMAPPER_APP_RUN_TEST_FIXTURE_H_
