#include "app/hitmapperdlg.h"

#include "app/resource.h"
#include "breakpoints/breakpoint_file.h"

// The output path is the edit's text at the moment the run ends.
void CHitmapperDlg::WriteBreakpointXML(std::vector<BreakpointXMLData> list, const std::string& traceRun) {
    ::WriteBreakpointXML(ItemText(IDC_MAIN_OUTPUT_FILE), list, traceRun);
}
