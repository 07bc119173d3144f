#include <string>

std::string Trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
