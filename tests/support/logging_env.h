// An environment subclass that logs every FAM_BASE message it receives ("<label> ENV_<name> a")
// before the environment class answers it, so that a test sees the order in which the UI
// manager and painting talk to the environments of a window.
#pragma once

#include <string>
#include <vector>

#include "support/recording.h"

#define CONF_TYPE_LOGGING_ENV KZ_FOURCC('c', 'l', 'e', 'v')

namespace conf {

inline const char* EnvSelectorName(uint32_t selector) {
    switch (selector) {
        case ENV_QUERY_ROOT: return "ENV_QUERY_ROOT";
        case ENV_PUT_ROOT: return "ENV_PUT_ROOT";
        case ENV_GET_WINDOW: return "ENV_GET_WINDOW";
        case ENV_INVALIDATE: return "ENV_INVALIDATE";
        case ENV_GET_RECT: return "ENV_GET_RECT";
        case ENV_SET_RECT: return "ENV_SET_RECT";
        case ENV_GET_CANVAS: return "ENV_GET_CANVAS";
        case ENV_MARK_REBUILD: return "ENV_MARK_REBUILD";
        case ENV_PAINT: return "ENV_PAINT";
        case ENV_PAINT_QUIET: return "ENV_PAINT_QUIET";
        case ENV_ROOT: return "ENV_ROOT";
        case ENV_SET_ROOT: return "ENV_SET_ROOT";
        case ENV_MARK_REDRAW: return "ENV_MARK_REDRAW";
        case ENV_GET_REGION: return "ENV_GET_REGION";
        case ENV_SET_REGION: return "ENV_SET_REGION";
        default: return "ENV_?";
    }
}

inline ClassDesc& LoggingEnvDesc() {
    static ClassDesc desc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    return desc;
}

inline KZWord KZ_CALL LoggingEnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                     KZWord b) {
    if (family == FAM_BASE)
        rec::Log().Add(rec::Label(self), EnvSelectorName(selector), rec::Num(a), a, b);
    return LoggingEnvDesc().inheritedProc(self, family, selector, a, b);
}

// Registers the class; call after the recording fixture has started the library.
inline bool RegisterLoggingEnv() {
    LoggingEnvDesc().messageProc = LoggingEnvProc;
    return RegisterCKZClass(CONF_TYPE_LOGGING_ENV, TYPE_ENV, &LoggingEnvDesc()) == 1;
}

// The log lines about the given objects, in order.
inline std::vector<std::string> LinesAbout(std::initializer_list<std::string> who) {
    std::vector<std::string> out;
    for (const rec::Entry& e : rec::Log().Entries()) {
        for (const std::string& w : who) {
            if (e.who == w) {
                out.push_back(e.text);
                break;
            }
        }
    }
    return out;
}

// The log lines that begin with one of the prefixes, in order.
inline std::vector<std::string> LinesStarting(std::initializer_list<std::string> prefixes) {
    std::vector<std::string> out;
    for (const rec::Entry& e : rec::Log().Entries()) {
        for (const std::string& p : prefixes) {
            if (e.text.compare(0, p.size(), p) == 0) {
                out.push_back(e.text);
                break;
            }
        }
    }
    return out;
}

}  // namespace conf
