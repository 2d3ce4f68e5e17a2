#pragma once
// A save panel with a preset answer: records what it was asked and returns the path the test
// chose, or nothing (the user cancelled).

#include "ui-model/Desktop.h"

#include <optional>
#include <string>
#include <vector>

namespace tarnwell::testing {

class FakeFileChooser final : public uimodel::FileChooser
{
public:
    struct Request
    {
        std::string title;
        std::string suggestedName;
        std::string filterName;
        std::string extension;
    };

    std::optional<std::string> answer; // no value: cancelled
    std::vector<Request> requests;

    std::optional<std::string> saveFile(const std::string& title, const std::string& suggestedName,
                                        const std::string& filterName, const std::string& extension) override
    {
        requests.push_back({title, suggestedName, filterName, extension});
        return answer;
    }
};

} // namespace tarnwell::testing
