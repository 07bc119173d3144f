// The least any run on two trees must do under this system: list both trees and read every file
// once, on as many threads as a built-in run uses. Nothing is compared and nothing is written. Set
// beside git and HitmapperCmd by benchmarks/mode_benchmark.sh, it shows how much of a run's time is
// the file system's.
//   read_floor.exe BEFORE_FOLDER AFTER_FOLDER
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "analysis/source_tree_listing.h"
#include "analysis/source_tree_pairing.h"
#include "platform/arguments.h"
#include "platform/file.h"
#include "run/run_request.h"

int main() {
    std::vector<std::string> arguments = platform::CommandLineArguments();
    if (arguments.size() != 2) {
        std::fputs("usage: read_floor.exe BEFORE_FOLDER AFTER_FOLDER\n", stderr);
        return 1;
    }
    for (std::string& folder : arguments) {
        if (!EndsWithBackslash(folder)) folder += '\\';
    }
    FilePairs pairs = MakeFilePairs(arguments[0], arguments[1]);
    std::vector<std::string> files = pairs.beforeFiles;
    files.insert(files.end(), pairs.afterFiles.begin(), pairs.afterFiles.end());

    std::atomic<std::size_t> next{0};
    std::atomic<unsigned long long> bytes{0};
    auto read = [&] {
        std::string text;
        for (std::size_t index; (index = next.fetch_add(1)) < files.size();) {
            platform::File::OpenForReading(files[index]).ReadAllInto(text);
            bytes += text.size();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < HardwareThreads(); ++i) threads.emplace_back(read);
    read();
    for (std::thread& thread : threads) thread.join();
    std::printf("read_floor: %zu files, %llu bytes\n", files.size(), bytes.load());
    return 0;
}
