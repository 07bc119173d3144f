#include "run/report_files.h"

#include <memory>
#include <optional>

#include "breakpoints/breakpoint_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "report/hit_counter.h"
#include "report/manifest.h"
#include "run/ui_texts.h"

namespace {

// A log is read in pieces of this size, however long it is.
constexpr std::size_t kLogPiece = 1 << 20;

}  // namespace

std::string MakeReportFromFiles(const ReportFiles& files, report::Report& result, bool& ioError,
                                const std::atomic<bool>* stop) {
    ioError = false;
    try {
        std::vector<BreakpointXMLData> records;
        if (!ReadBreakpointXML(files.breakpointFile, records)) return kNotBreakpointFile + files.breakpointFile;
        report::Manifest manifest;
        std::string refusal = report::MakeManifest(records, "", manifest);
        if (!refusal.empty()) return refusal;
        records.clear();
        report::HitCounter counter(manifest.runId, manifest.tracepoints.back().number);
        for (const std::string& log : files.logs) {
            platform::File file = platform::File::OpenForReading(log);
            counter.BeginLog(platform::AnsiToUtf8(log));
            for (;;) {
                if (stop != nullptr && *stop) return kReportStopped;
                std::size_t got = file.Read(counter.Space(kLogPiece), kLogPiece);
                counter.Commit(got);
                if (got == 0) break;
            }
            counter.EndLog();
        }
        result = report::MakeReport(manifest, counter.Counts());
    } catch (const std::exception& error) {
        ioError = true;
        return platform::ErrorText(error);
    }
    return {};
}

report::SourceReader SourcesBelow(const std::string& slnFolder) {
    return [slnFolder](const std::string& path) -> std::optional<std::string> {
        std::string name = path;
        bool absolute = (name.size() > 2 && name[1] == ':') || name.rfind("\\\\", 0) == 0;
        if (!absolute && name.rfind(".\\", 0) == 0) name.erase(0, 2);
        std::string file = (absolute ? std::string() : slnFolder) + platform::Utf8ToAnsi(name);
        try {
            return platform::File::OpenForReading(file).ReadAll();
        } catch (const platform::FileError&) {
            return std::nullopt;  // listed without its source
        }
    };
}

std::string ReportPage(const report::Report& result, const std::string& slnFolder) {
    return report::FormatHtml(result, SourcesBelow(slnFolder), platform::Cp932ToUtf8);
}
