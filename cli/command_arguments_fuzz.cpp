// libFuzzer target for HitmapperCmd's arguments: any fields (the input parted at zero bytes) must be
// read without a fault or an escaping exception, a refusal must say what is wrong, and arguments
// that are plainly options each with a plain value must be read as a plain reading has them, every
// --log kept in order; collect's program and its arguments are every field after the first "--".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_arguments.h"

namespace {

const std::set<std::string> kReportTexts = {"--breakpoints", "--log",       "--sln",     "--html",
                                            "--json",        "--cobertura", "--markdown"};

// The logs a plain reading gives: every field at an even place one of the report's text options
// given once (--log any number of times), every value plain text; false when the fields are not
// that simple.
bool PlainReport(const std::vector<std::string>& fields, std::vector<std::string>& logs) {
    if (fields.size() % 2 != 0) return false;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        const std::string& value = fields[i + 1];
        if (kReportTexts.count(fields[i]) == 0 || value.empty() || value[0] == '-') return false;
        if (fields[i] == "--log") {
            logs.push_back(value);
        } else if (!seen.insert(fields[i]).second) {
            return false;
        }
    }
    return seen.count("--breakpoints") != 0 && !logs.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t zero = text.find('\0', at);
        if (zero == std::string_view::npos) zero = text.size();
        fields.emplace_back(text.substr(at, zero - at));
        at = zero + 1;
    }
    if (!text.empty() && fields.back().empty()) fields.pop_back();

    RunRequest request;
    std::string message;
    ArgumentsResult result = ParseCommandArguments(fields, request, message);
    if (result == ArgumentsResult::kBad && message.empty()) std::abort();
    if (result == ArgumentsResult::kRun && (request.jobs > 1024)) std::abort();

    ReportRequest report;
    message.clear();
    result = ParseReportArguments(fields, report, message);
    if (result == ArgumentsResult::kBad && message.empty()) std::abort();
    if (result == ArgumentsResult::kRun &&
        (report.logs.empty() || (report.failUnder && !(*report.failUnder >= 0 && *report.failUnder <= 100)))) {
        std::abort();
    }
    std::vector<std::string> logs;
    if (PlainReport(fields, logs) && (result != ArgumentsResult::kRun || report.logs != logs)) std::abort();

    // collect: whatever follows the first "--" is the program's, field for field.
    CollectCommand collect;
    message.clear();
    result = ParseCollectArguments(fields, collect, message);
    if (result == ArgumentsResult::kBad && message.empty()) std::abort();
    if (result == ArgumentsResult::kRun) {
        std::size_t separator = 0;
        while (separator < fields.size() && fields[separator] != "--") ++separator;
        std::vector<std::string> program(
            fields.begin() + static_cast<std::ptrdiff_t>(std::min(separator + 1, fields.size())), fields.end());
        if (program.empty() || collect.program != program[0] ||
            collect.arguments != std::vector<std::string>(program.begin() + 1, program.end())) {
            std::abort();
        }
        if ((collect.maxHits > 0 && !collect.count) || collect.timeoutSeconds > 86400 ||
            (collect.failUnder && !(*collect.failUnder >= 0 && *collect.failUnder <= 100))) {
            std::abort();
        }
    }
    return 0;
}
