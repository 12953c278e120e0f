#pragma once

#include <cstdint>
#include <string_view>

namespace epg_native {

// What both sides of the boundary must agree on. Any change here changes the
// hash, and the static_assert below forces the public header to follow.
inline constexpr std::string_view kInterfaceSignature =
    "epg_parser_native/1;"
    "wire:little-endian,bool=u8,i32,i64,text=i32 count+utf8,optional=bool+text,list=i32 count+items;"
    "fn1(text path)->list<EpgChannel{text id,text displayName}>;"
    "fn2(text path,list<text> channelIds,i32 dayHint)->list<EpgProgramme{text channelId,text title,"
    "i64 startSeconds,i64 stopSeconds,optional description,optional extra1,optional extra2}>;"
    "reply:u8 kind,0=payload,1=text,3=text;"
    "abi:interface_hash()->u32,buffer_new(i32)->ptr,buffer_resize(ptr,i32)->ptr,buffer_free(ptr),"
    "dispatch(i32,ptr,i32 capacity,i32 length,reply(ctx,ptr,i64),ctx)->i32,shutdown()";

constexpr uint32_t fnv1a32(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash;
}

inline constexpr uint32_t kInterfaceHash = fnv1a32(kInterfaceSignature);

} // namespace epg_native
