/*
 * Builds a hit report in two stages. MakeReportFromFiles turns the breakpoint file into a
 * manifest, counts hits in the logs against it and fills the report. ReportPage then formats that
 * report as a page, with the source text supplied by the reader from SourcesBelow. Both stages
 * resolve paths through FullFolder and SourceBelow, so with the same folder the files named in
 * notRead are those the reader will not open.
 */
#include "run/report_files.h"

#include <memory>
#include <optional>

#include "analysis/path_forms.h"
#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "report/hit_counter.h"
#include "report/log_reading.h"
#include "report/manifest.h"
#include "run/ui_texts.h"

namespace {

// A log is read in pieces of this size, however long it is.
constexpr std::size_t kLogPiece = 1 << 20;

// The solution folder as a full path with a trailing backslash: the working folder when empty.
std::string FullFolder(const std::string& slnFolder) {
    return WithTrailingBackslash(platform::FullPath(slnFolder.empty() ? std::string(".\\") : slnFolder));
}

}  // namespace

Status MakeReportFromFiles(const ReportFiles& files, report::Report& result, const std::atomic<bool>* stop) {
    try {
        std::vector<BreakpointXMLData> records;
        std::string writingRun;
        if (!ReadBreakpointXML(files.breakpointFile, records, &writingRun)) {
            return Status::Refused(kNotBreakpointFile + files.breakpointFile);
        }
        if (stop != nullptr && *stop) return Status::Refused(kReportStopped);
        report::Manifest manifest;
        std::string refusal = report::MakeManifest(records, files.runId, manifest, writingRun);
        if (!refusal.empty()) return Status::Refused(refusal);
        records.clear();
        report::HitCounter counter(manifest.runId,
                                   manifest.tracepoints.empty() ? 0 : manifest.tracepoints.back().number);
        std::vector<report::LogSource> logs;
        for (const std::string& log : files.logs) {
            // The log is opened when this source is called, not while the list is built. The
            // shared pointer keeps the file open for as long as the reader, or a copy of it,
            // exists.
            logs.push_back({platform::AnsiToUtf8(log), [log] {
                                auto file = std::make_shared<platform::File>(platform::File::OpenForReading(log));
                                return report::ReadPiece(
                                    [file](char* buffer, std::size_t size) { return file->Read(buffer, size); });
                            }});
        }
        // result is first assigned after this point, so a stop seen up to here leaves the caller's
        // report untouched.
        if (!report::CountLogs(counter, logs, kLogPiece, stop)) return Status::Refused(kReportStopped);

        const std::vector<std::string> include = SplitPatterns(files.files);
        const std::vector<std::string> exclude = SplitPatterns(files.exclude);
        result = report::MakeReport(manifest, counter.Counts(), std::nullopt, [&](const std::string& path) {
            // The patterns are tested against the path without its leading ".\" parts:
            // ".\.\src\a.cpp" becomes "src\a.cpp".
            std::string relative = platform::Utf8ToAnsi(path);
            while (relative.rfind(".\\", 0) == 0) relative.erase(0, 2);
            switch (UnmeasuredReason(relative, include, exclude)) {
                case Unmeasured::kNone:
                    return report::LeftOutReason::kMeasured;
                case Unmeasured::kNotCode:
                    return report::LeftOutReason::kNotCode;
                case Unmeasured::kByPattern:
                    break;
            }
            return report::LeftOutReason::kByPattern;
        });
        const std::string sln = FullFolder(files.slnFolder);
        for (const report::FileReport& file : result.files) {
            if (!SourceBelow(sln, file.path)) result.notRead.push_back(file.displayPath);
        }
    } catch (const std::exception& error) {
        // Refusals return from inside the block; a std::exception thrown there, a failed
        // allocation included, ends as an I/O error.
        return Status::IoError(platform::ErrorText(error));
    }
    return Status::Ok();
}

std::optional<std::string> SourceBelow(const std::string& slnFolder, const std::string& path) {
    std::optional<std::string> full = FileBelowFolder(platform::AnsiToUtf8(slnFolder), path);
    if (!full) return std::nullopt;
    // A name the code page has no form for would reach the system with '?' in its place.
    std::string ansi = platform::Utf8ToAnsi(*full);
    if (platform::AnsiToUtf8(ansi) != *full) return std::nullopt;
    return ansi;
}

report::SourceReader SourcesBelow(const std::string& slnFolder, const std::atomic<bool>* stop) {
    // The folder is resolved once, when the reader is made, so a later change of the working
    // folder does not move it. The stop flag is held by pointer and must outlive the reader.
    return [sln = FullFolder(slnFolder), stop](const std::string& path) -> std::optional<std::string> {
        if (stop != nullptr && *stop) return std::nullopt;
        std::optional<std::string> file = SourceBelow(sln, path);
        if (!file) return std::nullopt;  // outside the solution folder: never opened
        try {
            // Only a file error becomes an empty answer; other exceptions, such as a failed
            // allocation, pass on to whoever called the reader.
            return platform::File::OpenForReading(*file).ReadAll();
        } catch (const platform::FileError&) {
            return std::nullopt;  // listed without its source
        }
    };
}

std::string ReportPage(const report::Report& result, const std::string& slnFolder, const std::atomic<bool>* stop) {
    // The stop flag reaches only the reader, which then gives no more sources. The returned text
    // does not say so: a caller has to look at the flag itself to tell a full page from a stopped
    // one.
    return report::FormatHtml(result, SourcesBelow(slnFolder, stop), platform::Cp932ToUtf8);
}
