/*
 * Connects the dialog's state for the file being compared to the free functions of the same names,
 * which do the work. Most members only forward their arguments. UpdateFileBreakpoints gathers the
 * diff ranges, paths, input breakpoints and texts held by the dialog, adds ranges narrowed by the
 * switches where one is set, and passes it all on with m_OutputBreakpoints. The ranges and current
 * paths must therefore belong to the same file when it is called.
 */
#include "app/hitmapperdlg.h"

#include "analysis/breakpoint_synthesis.h"
#include "analysis/line_shifts.h"
#include "analysis/source_tree_listing.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "run/run_engine.h"

namespace {

// The values are matched by position, in the order in which ReadRunRequest fills request.texts:
// breakpoint, checksum, text position, address location, label.
NewBreakpointTexts TextsOf(const CHitmapperDlg& dialog) {
    return {dialog.m_BreakpointVersion, dialog.m_ChecksumVersion, dialog.m_TextPositionVersion,
            dialog.m_AddressLocationVersion, dialog.m_BreakpointLabel};
}

// The converter is built on the first call and lives until the program ends, so the returned
// reference stays valid for whoever keeps it.
const TextToUtf8& AnsiToUtf8() {
    static const TextToUtf8 convert = [](const std::string& text) { return platform::AnsiToUtf8(text); };
    return convert;
}

}  // namespace

std::vector<ChangeInfo> CHitmapperDlg::MakeChangeInfoList() {
    return ::MakeChangeInfoList(m_BeforeDiffRanges, m_AfterDiffRanges);
}

std::int32_t CHitmapperDlg::GetLineShift(const std::vector<ChangeInfo>& changeInfoList, std::int32_t line) {
    // Without the leading :: the name would find this member, which takes the same arguments, and
    // the call would recurse without end.
    return ::GetLineShift(changeInfoList, line);
}

std::vector<BreakpointXMLData> CHitmapperDlg::ShiftInputBreakpoints(std::string filePath,
                                                                    const std::vector<ChangeInfo>& changeInfoList,
                                                                    const std::vector<BreakpointXMLData>& breakpoints) {
    return ::ShiftInputBreakpoints(filePath, changeInfoList, breakpoints);
}

std::vector<BreakpointXMLData> CHitmapperDlg::MakeChangedLineBreakpoints() {
    // The path and texts are converted before this call, whereas UpdateFileBreakpoints hands over
    // unconverted texts together with the converter.
    return ::MakeChangedLineBreakpoints(m_CurAfterFile, ::GetNoneFilePath(), m_AfterDiffRanges,
                                        ToElementText(m_CurRelPath, AnsiToUtf8()),
                                        ToElementTexts(TextsOf(*this), AnsiToUtf8()));
}

void CHitmapperDlg::AppendBreakpointsOfFile(std::string filePath, std::vector<BreakpointXMLData>& dest,
                                            const std::vector<BreakpointXMLData>& source) {
    ::AppendBreakpointsOfFile(filePath, dest, source);
}

bool CHitmapperDlg::RemoveOneDuplicateBreakpoint(std::vector<BreakpointXMLData>& list) {
    return ::RemoveOneDuplicateBreakpoint(list);
}

void CHitmapperDlg::UpdateFileBreakpoints() {
    NewBreakpointTexts texts = TextsOf(*this);
    std::string noneFilePath = ::GetNoneFilePath();
    std::vector<DiffInfo> newRanges;
    // The after file is read again only when a switch needs its text.
    if (m_Switches.Any()) {
        newRanges = NewBreakpointRangesOf(m_CurAfterFile, noneFilePath, m_AfterDiffRanges, m_Switches,
                                          [](const std::string& path) { return platform::File::OpenForReading(path).ReadAll(); });
    }
    // The result adds to the total of earlier calls: 3 and then 2 give 5. A null last field means
    // no switch is set, while an empty newRanges is still passed as a list, so "nothing left"
    // differs from "not narrowed".
    m_NewBreakpoints += ::UpdateFileBreakpoints({m_BeforeDiffRanges, m_AfterDiffRanges, m_CurAfterFile, m_CurRelPath,
                                                 noneFilePath, m_InputBreakpoints, texts, AnsiToUtf8(),
                                                 m_Switches.Any() ? &newRanges : nullptr},
                                                m_OutputBreakpoints);
}
