// The report button: which changed lines the tests reached, from the last run's breakpoint file and
// the Debug-pane logs the user saved, or from a test program run under the collector, as a page
// opened in the default browser. The report is made on a thread of its own, which the dialog owns
// and waits for; a program under way is ended by the button, which reads 中断 meanwhile.
#include "app/hitmapperdlg.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "analysis/source_tree_pairing.h"
#include "app/resource.h"
#include "app/ui_texts.h"
#include "collect/collect_hits.h"
#include "collect/collector.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/pickers.h"
#include "protocol/messages.h"
#include "run/report_files.h"
#include "run/run_engine.h"

struct CHitmapperDlg::ReportJob {
    ReportJob(HWND dialog, std::uint32_t number, ReportFiles files, std::string page)
        : number(number), files(std::move(files)), page(std::move(page)) {
        thread = StartRunThread([this, dialog] {
            problem = MakeReportFromFiles(this->files, report, &stop).message();
            if (problem.empty()) {
                try {
                    std::string text = ReportPage(report, this->files.slnFolder, &stop);
                    if (!stop) platform::WriteFileReplacing(this->page, text);
                } catch (const std::exception& error) {
                    problem = platform::ErrorText(error);
                }
            }
            PostMessageA(dialog, kMainReportMade, this->number, 0);
        });
    }
    // The program runs under the collector first; its hits, not logs, make the report, as in
    // HitmapperCmd collect.
    ReportJob(HWND dialog, std::uint32_t number, ReportFiles files, std::string page, collect::CollectRequest program)
        : number(number), files(std::move(files)), page(std::move(page)), collecting(true) {
        thread = StartRunThread([this, dialog, request = std::move(program)]() mutable {
            try {
                Collect(std::move(request));
            } catch (const std::exception& error) {
                problem = platform::ErrorText(error);
            }
            PostMessageA(dialog, kMainReportMade, this->number, 0);
        });
    }
    ~ReportJob() {
        stop = true;
        control.Stop();
        if (thread.joinable()) thread.join();
    }

    void Collect(collect::CollectRequest request) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        report::Manifest manifest;
        const Status read = ReadReportManifest(files, manifest);
        if (!read.ok()) {
            problem = read.message();
            return;
        }
        const report::MeasuredFile measured = MeasuredFilesOf(files);
        request.lines = CollectorLines(report::MeasuredLines(manifest, std::nullopt, measured));
        const std::string sln = files.slnFolder.empty() ? std::string(".\\") : files.slnFolder;
        request.slnFolder = WithTrailingBackslash(platform::FullPath(sln));
        const collect::CollectResult result = collect::Collect(request, control);
        if (result.end == collect::ProgramEnd::kNotStarted) {
            problem = kReportProgramNotStarted + request.program +
                      (result.startError.empty() ? std::string() : "\n" + result.startError);
            return;
        }
        report::CollectedHits hits = HitsOfCollection(
            request.lines, result, platform::AnsiToUtf8(CommandText(request.program, request.arguments)),
            platform::AnsiToUtf8, control.Stopped());
        hits.program.outputFile = platform::AnsiToUtf8(request.outputFile);
        hits.program.collectorSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        report = report::MakeCollectedReport(manifest, hits, std::nullopt, measured);
        NameSourcesNotRead(report, sln);
        // A stop ends the program, never the page: what it reached is written.
        platform::WriteFileReplacing(page, ReportPage(report, sln));
    }

    std::uint32_t number;
    ReportFiles files;
    std::string page;
    std::atomic<bool> stop{false};
    const bool collecting = false;
    collect::CollectControl control;
    report::Report report;
    std::string problem;
    std::thread thread;
};

void CHitmapperDlg::ReportJobEnd::operator()(ReportJob* job) const {
    delete job;
}

void CHitmapperDlg::OnMakeReport() {
    if (m_Report) {
        // The button reads 中断 while a test program runs: it ends the program, and the page of
        // what it reached is written and opened as usual.
        if (m_Report->collecting) m_Report->control.Stop();
        return;
    }
    // The last run's file, or, before any run, the file the output field names.
    std::string breakpoints = m_LastOutputFile.empty() ? ItemText(IDC_MAIN_OUTPUT_FILE) : m_LastOutputFile;
    std::vector<std::string> logs = SplitPatterns(ItemText(IDC_MAIN_REPORT_LOGS));
    std::string page = ItemText(IDC_MAIN_REPORT_FILE);
    // A test program, when one is named, is the source; the saved logs are not read then.
    const std::string program = ItemText(IDC_MAIN_REPORT_PROGRAM);
    const char* missing = breakpoints.empty()               ? kReportNeedsRun
                          : logs.empty() && program.empty() ? kReportNeedsLogs
                          : page.empty()                    ? kReportNeedsFile
                                                            : nullptr;
    if (missing != nullptr) {
        platform::ShowMessage(Handle(), missing);
        return;
    }
    // The sources are the last run's after files: its solution folder, or the one the fields name.
    std::string sln = m_SlnFolder;
    if (sln.empty()) sln = ItemText(IDC_MAIN_SLN_FOLDER);
    if (sln.empty()) sln = ItemText(IDC_MAIN_AFTER_FOLDER);
    if (!sln.empty()) sln = WithTrailingBackslash(sln);
    try {
        platform::CheckReplaceable(page);
    } catch (const platform::FileError& error) {
        platform::ShowError(Handle(), error);
        return;
    }
    // The run this dialog wrote last is the one measured; the files to measure are the run's own.
    std::string runId = m_LastOutputFile.empty() ? std::string() : m_LastTraceRun;
    MoreSettings more = GatherMoreSettings();
    ReportFiles files{breakpoints, logs, sln, runId, more.filterFiles ? more.files : std::string(), more.exclude};
    if (!program.empty()) {
        collect::CollectRequest request;
        request.program = program;
        request.arguments = SplitArguments(ItemText(IDC_MAIN_REPORT_ARGUMENTS));
        // Its output goes beside the page, where the page names it.
        request.outputFile = page + ".output.txt";
        try {
            platform::CheckReplaceable(request.outputFile);
            files.logs.clear();
            m_Report.reset(new ReportJob(Handle(), ++m_ReportNumber, std::move(files), page, std::move(request)));
        } catch (const platform::FileError& error) {
            platform::ShowError(Handle(), error);
            return;
        } catch (const std::system_error&) {
            platform::ShowMessage(Handle(), kThreadNotStartedForReport);
            return;
        }
        m_MakeReportText = ItemText(IDC_MAIN_MAKE_REPORT);
        SetItemText(IDC_MAIN_MAKE_REPORT, kReportStop);
        SetItemText(IDC_MAIN_RESULT, kReportProgramRunning);
        EnableItem(IDC_MAIN_GENERATE, false);
        return;
    }
    try {
        m_Report.reset(new ReportJob(Handle(), ++m_ReportNumber, std::move(files), page));
    } catch (const std::system_error&) {
        platform::ShowMessage(Handle(), kThreadNotStartedForReport);
        return;
    }
    EnableItem(IDC_MAIN_MAKE_REPORT, false);
    EnableItem(IDC_MAIN_GENERATE, false);
}

void CHitmapperDlg::OnReportMade(WPARAM number) {
    if (!m_Report || number != m_Report->number) return;
    std::unique_ptr<ReportJob, ReportJobEnd> job = std::move(m_Report);
    job->thread.join();
    if (job->collecting) {
        SetItemText(IDC_MAIN_MAKE_REPORT, m_MakeReportText);
        SetItemText(IDC_MAIN_RESULT, "");
    }
    EnableItem(IDC_MAIN_MAKE_REPORT, true);
    EnableItem(IDC_MAIN_GENERATE, true);
    if (!job->problem.empty()) {
        platform::ShowMessage(Handle(), job->problem);
        return;
    }
    char result[4096];
    std::snprintf(result, sizeof result, kReportResultFormat, static_cast<unsigned long long>(job->report.totals.hit),
                  static_cast<unsigned long long>(job->report.totals.lines),
                  report::PercentText(job->report.totals).c_str(), job->page.c_str());
    SetItemText(IDC_MAIN_RESULT, result);
    if (!platform::OpenDocument(job->page)) platform::ShowMessage(Handle(), kReportNotOpened + job->page);
}
