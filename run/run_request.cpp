/*
 * Turns what a front end asks for into a plan for the run engine. The request is checked first and
 * its folders put into one form, since later steps cut and compare paths as text. The input file
 * and the two trees are then read into a RunInputs, where follow mode folds renamed files into
 * single pairs, and last those inputs are moved into the plan. A refusal comes back as a text or a
 * Status, a stop as an ok status with a flag.
 */
#include "run/run_request.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "analysis/rename_pairing.h"
#include "analysis/source_tree_listing.h"
#include "breakpoints/breakpoint_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "run/ui_texts.h"

namespace {

// A folder that is given must exist and ends with a backslash after this.
bool CheckFolder(std::string& path) {
    if (path.empty()) return true;
    if (!platform::IsDirectory(path)) return false;
    if (!EndsWithBackslash(path)) path += '\\';
    return true;
}

}  // namespace

std::string CheckRunRequest(RunRequest& request) {
    if (!CheckFolder(request.beforeFolder)) return kBeforeFolderInvalid;
    if (!CheckFolder(request.afterFolder)) return kAfterFolderInvalid;
    if (!request.inputFile.empty() && !platform::PathExists(request.inputFile)) return kInputFileInvalid;
    if (request.outputFile.empty()) return kOutputFileMissing;
    if (request.slnFolder.empty()) request.slnFolder = request.afterFolder;
    if (!platform::IsDirectory(request.slnFolder)) return kSlnFolderInvalid;
    if (!EndsWithBackslash(request.slnFolder)) request.slnFolder += '\\';
    // Letter case counts: the relative paths are cut from the after paths by this text.
    if (request.afterFolder.compare(0, request.slnFolder.size(), request.slnFolder) != 0) return kSlnFolderMismatch;
    if (request.mode == ComparisonMode::kExternal && !platform::PathExists(request.comparerPath)) {
        return kComparerMissing + request.comparerPath;
    }
    return {};
}

Status LoadRunInputs(const RunRequest& request, RunInputs& inputs, const RunControl* control) {
    inputs.stopped = false;
    // Sets the flag and answers in one step, so each early return of Ok below leaves
    // inputs.stopped true; a caller must look at the flag as well as the status.
    auto stopped = [&] { return inputs.stopped = control != nullptr && control->Stopped(); };
    try {
        inputs.inputBreakpoints.clear();
        if (stopped()) return Status::Ok();
        if (!request.inputFile.empty() && !ReadBreakpointXML(request.inputFile, inputs.inputBreakpoints)) {
            return Status::Refused(kInputFileInvalid);
        }
        if (stopped()) return Status::Ok();
        // Made empty when missing, in a way that any number of runs may do at once.
        inputs.noneFilePath = GetNoneFilePath();
        // Content in this file would put lines on a side that is meant to be absent, so the run is
        // refused before the pairs are made.
        if (platform::File::OpenOrCreateShared(inputs.noneFilePath).Size() != 0) {
            return Status::Refused(kNoneFileName + std::string(kNoneFileChanged));
        }
        inputs.pairs = MakeFilePairs(request.beforeFolder, request.afterFolder, inputs.noneFilePath,
                                     control != nullptr ? &control->StopFlag() : nullptr);
        if (stopped()) return Status::Ok();
        if (request.follow) PairRenamedFiles(request, inputs, control);
        if (stopped()) return Status::Ok();
    } catch (const platform::FolderNotFound& error) {
        return Status::IoError(kFolderNotListed + error.Folder());
    } catch (const std::exception& error) {
        return Status::IoError(platform::ErrorText(error));
    }
    return Status::Ok();
}

// Gathers the one-sided pairs, has the overload on candidates match them, then folds each match
// into one pair. The pairs are not touched before the matching is done, so a stop leaves them as
// they were.
void PairRenamedFiles(const RunRequest& request, RunInputs& inputs, const RunControl* control) {
    FilePairs& pairs = inputs.pairs;
    std::vector<std::size_t> removed, added;  // pair indices
    std::vector<RenameCandidate> removedFiles, addedFiles;
    auto candidate = [&](const std::string& path, const std::string& folder) {
        RenameCandidate file;
        // The min keeps substr from throwing out_of_range when a path is shorter than the folder;
        // the name is then empty.
        file.path = platform::AnsiToUtf8(path.substr(std::min(folder.size(), path.size())));
        try {
            file.lineHashes = LineHashes(platform::File::OpenForReading(path).ReadAll());
        } catch (const platform::FileError&) {
            // No lines: paired with nothing; the pair itself says what is wrong with the file.
        }
        return file;
    };
    for (std::size_t i = 0; i < pairs.beforeFiles.size(); ++i) {
        // Every added and every removed file is read: a stop is looked at before each.
        if (control != nullptr && control->Stopped()) return;
        if (pairs.afterFiles[i] == inputs.noneFilePath) {
            removed.push_back(i);
            removedFiles.push_back(candidate(pairs.beforeFiles[i], request.beforeFolder));
        } else if (pairs.beforeFiles[i] == inputs.noneFilePath) {
            added.push_back(i);
            addedFiles.push_back(candidate(pairs.afterFiles[i], request.afterFolder));
        }
    }
    std::vector<RenamePair> renames = ::PairRenamedFiles(removedFiles, addedFiles);
    if (renames.empty()) return;
    std::vector<std::uint8_t> drop(pairs.beforeFiles.size(), 0);
    // The indices in a rename count within the candidate lists; removed and added lead back to the
    // pairs. With pairs (a.cpp, none) and (none, b.cpp), removed is [0] and added is [1]: the
    // match 0 to 0 puts b.cpp beside a.cpp in pair 0 and marks pair 1 for dropping.
    for (const RenamePair& rename : renames) {
        pairs.afterFiles[removed[rename.before]] = pairs.afterFiles[added[rename.after]];
        drop[added[rename.after]] = 1;
    }
    FilePairs kept;
    // Dropping after all renames are applied keeps the stored indices valid, and the remaining
    // pairs keep their order.
    for (std::size_t i = 0; i < pairs.beforeFiles.size(); ++i) {
        if (drop[i]) continue;
        kept.beforeFiles.push_back(std::move(pairs.beforeFiles[i]));
        kept.afterFiles.push_back(std::move(pairs.afterFiles[i]));
    }
    pairs = std::move(kept);
}

void CheckOutputFile(const std::string& path) {
    platform::CheckReplaceable(path);
}

// The inputs come by value so that their lists can be moved into the plan, not copied.
RunPlan MakeRunPlan(const RunRequest& request, RunInputs inputs) {
    RunPlan plan;
    plan.pairs = std::move(inputs.pairs);
    plan.beforeFolder = request.beforeFolder;
    plan.afterFolder = request.afterFolder;
    plan.slnFolder = request.slnFolder;
    plan.noneFilePath = std::move(inputs.noneFilePath);
    plan.inputBreakpoints = std::move(inputs.inputBreakpoints);
    plan.texts = request.texts;
    plan.toUtf8 = [](const std::string& text) { return platform::AnsiToUtf8(text); };
    plan.jobs = request.jobs == 0 ? HardwareThreads() : request.jobs;
    plan.switches = request.switches;
    plan.files = SplitPatterns(request.files);
    plan.exclude = SplitPatterns(request.exclude);
    plan.readText = [](const std::string& path) { return platform::File::OpenForReading(path).ReadAll(); };
    plan.follow = request.follow;
    plan.measuredFilesOnly = request.trace;
    plan.ignoreCodePage = request.options.ignoreCodePage;
    plan.cp932ToUtf8 = platform::Cp932ToUtf8;
    return plan;
}

unsigned HardwareThreads() {
    unsigned count = std::thread::hardware_concurrency();
    // The standard lets hardware_concurrency give 0 when the number is not known.
    return count == 0 ? 1 : count;
}
