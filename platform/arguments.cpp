#include "platform/arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> fields;
    int count = 0;
    if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            int length = WideCharToMultiByte(CP_ACP, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
            std::string field(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
            WideCharToMultiByte(CP_ACP, 0, arguments[i], -1, field.data(), length, nullptr, nullptr);
            fields.push_back(field);
        }
        LocalFree(arguments);
    }
    return fields;
}

}  // namespace platform
