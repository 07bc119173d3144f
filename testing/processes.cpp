#include "testing/processes.h"

#include <windows.h>

#include <tlhelp32.h>

namespace testing_support {

int CountChildProcesses(const std::string& executableName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            lstrcmpiA(entry.szExeFile, executableName.c_str()) == 0) {
            ++count;
        }
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace testing_support
