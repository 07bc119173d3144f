// The hit report from files: the breakpoint file a trace run wrote, the Debug-pane logs saved from
// the debugger (read a piece at a time), and the after sources below the solution folder. Shared by
// HitmapperCmd report and the dialog. Paths are texts of the ANSI code page.
#ifndef HITMAPPER_RUN_REPORT_FILES_H_
#define HITMAPPER_RUN_REPORT_FILES_H_

#include <atomic>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "report/report.h"

struct ReportFiles {
    std::string breakpointFile;
    std::vector<std::string> logs;
    std::string slnFolder;  // the sources' folder; empty: the working folder
};

// Reads the breakpoint file's tracepoints and counts their hits in the logs. Gives the problem's
// text, or an empty text; ioError tells a file that could not be read from an input that is not
// acceptable (a file without tracepoints). Gives up (a text) once *stop is set.
std::string MakeReportFromFiles(const ReportFiles& files, report::Report& result, bool& ioError,
                                const std::atomic<bool>* stop = nullptr);

// Reads the sources a report shows: a tracepoint's file below the solution folder.
report::SourceReader SourcesBelow(const std::string& slnFolder);

// The report as the HTML page.
std::string ReportPage(const report::Report& result, const std::string& slnFolder);

#endif  // HITMAPPER_RUN_REPORT_FILES_H_
