#pragma once
// One ad request: the extras a publisher attaches (such as "npa" = "1" for
// non-personalised adverts). Built with AdRequest::Builder and then immutable.
#include <map>
#include <string>

namespace engine::ads {

class AdRequest {
public:
    class Builder {
    public:
        // A later value for the same key replaces the earlier one.
        Builder& AddExtra(const std::string& key, const std::string& value) {
            extras_[key] = value;
            return *this;
        }
        AdRequest Build() const { return AdRequest(extras_); }

    private:
        std::map<std::string, std::string> extras_;
    };

    AdRequest() = default;
    const std::map<std::string, std::string>& Extras() const { return extras_; }

private:
    explicit AdRequest(std::map<std::string, std::string> extras) : extras_(std::move(extras)) {}
    std::map<std::string, std::string> extras_;
};

}  // namespace engine::ads
