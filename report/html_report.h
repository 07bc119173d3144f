// The report as one self-contained HTML page (UTF-8; its style and script inline, nothing fetched):
// the totals as a bar, a sortable table of files worst first, and each file's after source around
// its measured lines, hit lines green with their counts, lines not hit red, other lines grey.
#ifndef HITMAPPER_REPORT_HTML_REPORT_H_
#define HITMAPPER_REPORT_HTML_REPORT_H_

#include <string>

#include "report/report.h"
#include "report/source_text.h"
#include "text/cp932.h"

namespace report {

// readSource is asked once per file; a file it cannot give has its lines listed without source.
std::string FormatHtml(const Report& report, const SourceReader& readSource, const text::Cp932ToUtf8& fromCp932);

}  // namespace report

#endif  // HITMAPPER_REPORT_HTML_REPORT_H_
