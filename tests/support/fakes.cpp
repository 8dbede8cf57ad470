#include "support/fakes.h"

#include "model/geometry.h"
#include "services/text_files.h"

namespace testkit {

std::optional<std::vector<std::string>> MemoryFiles::readLines(const std::string& name) {
    ++reads;
    if (unreadable.count(name)) return std::nullopt;
    auto it = bytes.find(name);
    if (it == bytes.end()) return std::nullopt;
    return services::splitLines(it->second);
}

bool MemoryFiles::replaceLines(const std::string& name, const std::vector<std::string>& lines) {
    if (failWrites || unreadable.count(name)) return false;
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    bytes[name] = content;
    ++writes;
    return true;
}

bool MemoryFiles::updateLines(const std::string& name, const LineUpdate& update) {
    if (lockHeld) return false;
    const auto lines = readLines(name);
    // No lines can mean a missing file, which starts empty, or an unreadable one, which must not
    // be overwritten.
    if (!lines && exists(name)) return false;
    if (!replaceLines(name, update(lines.value_or(std::vector<std::string>{})))) return false;
    ++updates;
    return true;
}

FakePictures::FakePictures() {
    for (int i = 1; i <= 14; ++i)
        sizes["pic" + std::to_string(i) + ".gif"] = {100, 100};
    sizes["picX.gif"] = {100, 100};
    sizes["picE.gif"] = {100, 100};
}

model::PicturePtr FakePictures::load(const std::string& name) {
    // Logged before the lookup, so requests for missing pictures are kept too.
    loads.push_back(name);
    auto it = sizes.find(name);
    if (it == sizes.end()) return nullptr;
    auto p = std::make_shared<model::Picture>();
    p->name = name;
    p->widthTwips = it->second.first * model::twipsPerPixel;
    p->heightTwips = it->second.second * model::twipsPerPixel;
    return p;
}

float ScriptedRandom::next() {
    // The values repeat: with three of them, position 4 gives the second. The list must not be
    // empty.
    const float v = values[position % values.size()];
    ++position;
    return v;
}

} // namespace testkit
