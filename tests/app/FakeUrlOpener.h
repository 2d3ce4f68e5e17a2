#pragma once
// A URL opener that records what it was asked to open.

#include "app/Desktop.h"

#include <string>
#include <vector>

namespace tarnwell::testing {

class FakeUrlOpener final : public app::UrlOpener
{
public:
    bool open(const std::string& url) override
    {
        opened.push_back(url);
        return answer;
    }

    std::vector<std::string> opened;
    bool answer = true;
};

} // namespace tarnwell::testing
