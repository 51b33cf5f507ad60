#include "GridEngine.h"

#include "ExtractRequest.h"
#include "LocalTime.h"
#include "Selection.h"
#include "TextCompare.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace {
constexpr int kTimeBufferSize = 100;
}

CGridEngine::CGridEngine() : m_strSubGridName(" ") {}

void CGridEngine::PrepareNewHeader(double east, double west, double south, double north,
                                   const GridFileInfo* parent, GridFileInfo* newGrid) {
    // Every latitude is south and every longitude east, whatever sign the caller gave. The
    // sign flip is exact, so the seconds are those of |value| x -3600 bit for bit.
    PrepareNewHeaderSigned(-std::fabs(east), -std::fabs(west), -std::fabs(south),
                           -std::fabs(north), parent, newGrid);
}

void CGridEngine::PrepareNewHeaderSigned(double east, double west, double south, double north,
                                         const GridFileInfo* parent, GridFileInfo* newGrid) {
    selectNewGrid(*parent, secondsOf(east, west, south, north), std::time(nullptr), *newGrid);
}

void CGridEngine::PrepareWholeGrid(const GridFileInfo* parent, GridFileInfo* newGrid) {
    selectWholeGrid(*parent, *newGrid);
}

void CGridEngine::SelectSubGrids(double e, double w, double s, double n,
                                 const GridFileInfo* parent, GridFileInfo* newGrid) {
    selectSubGrids(e, w, s, n, *parent, *newGrid);
}

void CGridEngine::SnapLimits(double& e, double& w, double& s, double& n,
                             const GridFileInfo* parent, int index) {
    snapLimits(e, w, s, n, *parent, index);
}

void CGridEngine::PromoteEqualChildren(GridFileInfo* newGrid, int count) {
    promoteEqualChildren(*newGrid, count);
}

void CGridEngine::FormatTime(char* buffer, const char* pattern) {
    const std::string formatted = localTimeText(pattern).substr(0, kTimeBufferSize - 1);
    std::memcpy(buffer, formatted.c_str(), formatted.size() + 1);
}

void CGridEngine::LoadMessages(MessageTable messages) {
    loadMessages(messages);
}

int CGridEngine::GridFileType(const char* fileType) {
    return gridFileType(fileType);
}

int gridFileType(const char* fileType) {
    if (fileType == nullptr)
        return kTypeUnknown;
    auto same = [](const char* a, const char* b) { return sameTextIgnoringCase(a, b); };
    if (same(fileType, "asc"))
        return kTypeAscii;
    if (same(fileType, "gsb"))
        return kTypeBinary;
    if (isGtgType(fileType))
        return kTypeGtg;
    return kTypeUnknown;
}

int CGridEngine::GetProgress() const {
    std::lock_guard<std::mutex> lock(m_lockProgress);
    return static_cast<int>(m_dProgress);
}

std::string CGridEngine::GetSubGridName() const {
    std::lock_guard<std::mutex> lock(m_lockProgress);
    return m_strSubGridName;
}

void CGridEngine::SetProgress(double percent) {
    // A shift value too wide for its ten ASCII columns makes the file longer than expected.
    if (percent > 100.0)
        percent = 100.0;
    std::lock_guard<std::mutex> lock(m_lockProgress);
    m_dProgress = percent;
}

void CGridEngine::SetSubGridName(const char* name) {
    std::string copy(name);
    std::lock_guard<std::mutex> lock(m_lockProgress);
    m_strSubGridName.swap(copy);
}
