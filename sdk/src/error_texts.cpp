/*
 * Maps each result code to a text: a scenario's own text when one was set, otherwise the usual
 * one, with both calls serialised by g_textsMutex. SetErrorTexts stores each new text in
 * g_keptTexts and maps the code to that stored string's buffer; ErrorText looks in that map first.
 * Texts are never removed from the set, so a pointer handed out earlier stays valid after the
 * texts are replaced.
 */
#include "error_texts.h"

#include <mutex>
#include <set>

namespace tvlo {
namespace {

std::mutex g_textsMutex;
// Every text ever set, kept for the life of the process: a caller may still
// hold a text after a later start of the library replaced it.
std::set<std::string> g_keptTexts;
// Code to a pointer into g_keptTexts; when empty, every code has its usual text.
std::map<tvlo_err_t, const char*> g_setTexts;

const char* UsualText(tvlo_err_t code)
{
    switch (code) {
    case TVLO_ERR_NONE:
        return "No error";
    case TVLO_ERR_FAILED:
        return "The operation failed";
    case TVLO_ERR_WRONG_VSTD:
        return "The board does not support this video standard";
    case TVLO_ERR_NOT_INITIALIZED:
        return "The library is not initialized";
    case TVLO_ERR_INVALID_BOARD:
        return "No board has this index";
    case TVLO_ERR_INVALID_HANDLE:
        return "No channel has this handle";
    case TVLO_ERR_NULL_POINTER:
        return "A required pointer is NULL";
    case TVLO_ERR_NOT_CONNECTED:
        return "The board is not connected";
    case TVLO_ERR_FILE_OPEN:
        return "The file cannot be opened";
    case TVLO_ERR_NO_FRAME:
        return "No new frame is ready";
    case TVLO_ERR_NO_VIDEO:
        return "The input has no video";
    case TVLO_ERR_INVALID_FRAME:
        return "Unknown or already released frame";
    case TVLO_ERR_INVALID_PARAM:
        return "An argument is out of range";
    case TVLO_ERR_NOT_STREAMING:
        return "The channel is not streaming";
    case TVLO_ERR_SCENARIO:
        return "The simulated machine could not be built";
    default:
        return "Unknown error code";
    }
}

} // namespace

const char* ErrorText(tvlo_err_t code)
{
    const std::lock_guard<std::mutex> lock(g_textsMutex);
    const auto set = g_setTexts.find(code);
    return set != g_setTexts.end() ? set->second : UsualText(code);
}

void SetErrorTexts(const std::map<tvlo_err_t, std::string>& texts)
{
    const std::lock_guard<std::mutex> lock(g_textsMutex);
    // Clearing first makes every code left out of the new map fall back to its usual text.
    g_setTexts.clear();
    // Identical texts share one set entry, and a std::set node never moves, so each c_str pointer
    // stays valid as more texts are inserted.
    for (const auto& [code, text] : texts)
        g_setTexts[code] = g_keptTexts.insert(text).first->c_str();
}

} // namespace tvlo
