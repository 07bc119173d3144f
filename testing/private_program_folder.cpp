// Linked into a test program whose tests run the programs or use the files they keep beside
// themselves (NoneFile.dat, Hitmapper.ini): before the first test, the programs are copied into a
// folder of this process's own, and ExecutableFolder() gives that folder. Two test programs (two
// copies of one included) then never share those files, and a test stopped half way leaves the
// build's folder as it was.
#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "testing/temp_folder.h"

namespace {

// The programs the tests start, where the build put them beside the test program.
constexpr const char* kPrograms[] = {"Hitmapper.exe", "HitmapperCmd.exe", "DuomatchU_Tool.exe",
                                     "comparer_stand_in.exe"};

class PrivateProgramFolder : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string own = platform::ExecutableFolder();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        RemoveLeftovers(temp);
        // Process numbers come round again under Wine; the tick count keeps an earlier run's
        // leftovers from being taken for this one's.
        m_Folder = std::string(temp) + "hm_bin_" + std::to_string(GetCurrentProcessId()) + "_" +
                   std::to_string(GetTickCount64()) + "\\";
        testing_support::RemoveTree(m_Folder);
        testing_support::MakeFolder(m_Folder);
        for (const char* program : kPrograms) {
            std::string from = own + program;
            if (GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            ASSERT_TRUE(CopyFileA(from.c_str(), (m_Folder + program).c_str(), FALSE)) << from;
        }
        platform::SetExecutableFolderForTests(m_Folder);
    }

    void TearDown() override {
        platform::SetExecutableFolderForTests("");
        testing_support::RemoveTree(m_Folder);
    }

  private:
    // The folders of earlier runs that were stopped before they could remove their own: those
    // whose process is gone.
    static void RemoveLeftovers(const std::string& temp) {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((temp + "hm_bin_*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            unsigned long id = std::strtoul(entry.cFileName + 7, nullptr, 10);
            HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
            bool running = process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
            if (process != nullptr) CloseHandle(process);
            if (!running) testing_support::RemoveTree(temp + entry.cFileName + "\\");
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }

    std::string m_Folder;
};

const ::testing::Environment* const g_Registered = ::testing::AddGlobalTestEnvironment(new PrivateProgramFolder);

}  // namespace
