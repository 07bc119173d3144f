// Files that tests read from testing/data/, found from the build's record of the source folder.
// Window-free: native and Windows tests both use it.
#ifndef HITMAPPER_TESTING_TEST_DATA_H_
#define HITMAPPER_TESTING_TEST_DATA_H_

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// The path of a file in testing/data/ as this program must name it. Under Wine a host path is
// reached through drive Z:.
inline std::string TestDataPath(const std::string& name) {
    std::string path = std::string(HITMAPPER_TEST_DATA) + name;
#ifdef _WIN32
    if (!path.empty() && path[0] == '/') {
        for (char& c : path) c = c == '/' ? '\\' : c;
        path = "Z:" + path;
    }
#endif
    return path;
}

inline std::string ReadTestData(const std::string& name) {
    std::ifstream in(TestDataPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support

#endif  // HITMAPPER_TESTING_TEST_DATA_H_
