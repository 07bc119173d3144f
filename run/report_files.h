// The hit report from files: the breakpoint file a trace run wrote, the Debug-pane logs saved from
// the debugger (read a piece at a time), and the after sources below the solution folder. Shared by
// HitmapperCmd report and the dialog. Paths are texts of the ANSI code page.
#ifndef HITMAPPER_RUN_REPORT_FILES_H_
#define HITMAPPER_RUN_REPORT_FILES_H_

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "report/report.h"
#include "run/status.h"

struct ReportFiles {
    std::string breakpointFile;
    std::vector<std::string> logs;
    std::string slnFolder;  // the sources' folder; empty: the working folder
    // The run to measure; empty: the one the file records as its writer (or, in a file without that
    // record, the one whose tracepoints sit at their numbers).
    std::string runId;
    // ';'-separated wildcard patterns, as a run takes them: they widen the measured files to files
    // that are not code (a pattern that names them explicitly) and narrow them.
    std::string files;
    std::string exclude;
};

// Reads the breakpoint file's tracepoints and counts their hits in the logs. A file that could not
// be read is an I/O error; an input that is not acceptable (a file without tracepoints) is refused.
// Gives up (refused with kReportStopped, nothing made) once *stop is set, within a piece of a log.
// The sources that lie outside the solution folder are named in result.notRead.
Status MakeReportFromFiles(const ReportFiles& files, report::Report& result, const std::atomic<bool>* stop = nullptr);

// The full path of the file a tracepoint's file name (decoded, UTF-8) stands for below the
// solution folder (ANSI, ends with a backslash); nothing for one outside it
// (analysis/path_forms.h, FileBelowFolder).
std::optional<std::string> SourceBelow(const std::string& slnFolder, const std::string& path);

// Reads the sources a report shows: a tracepoint's file below the solution folder, never one
// outside it. Gives nothing once *stop is set.
report::SourceReader SourcesBelow(const std::string& slnFolder, const std::atomic<bool>* stop = nullptr);

// The report as the HTML page.
std::string ReportPage(const report::Report& result, const std::string& slnFolder,
                       const std::atomic<bool>* stop = nullptr);

#endif  // HITMAPPER_RUN_REPORT_FILES_H_
