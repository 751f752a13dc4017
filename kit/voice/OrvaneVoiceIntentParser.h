#pragma once

#include <string>

#include "voice/VoiceAppDomain.h"
#include "voice/VoiceCommandResolution.h"

// The on-device keyword intent parser: deterministic, stateless, safe on any thread.
//
// The transcript (UTF-8; ill-formed bytes read as U+FFFD) is lower-cased with the full default
// Unicode mapping, independent of locale, and brought to NFC; nothing else is normalised and no
// word boundaries apply, so "sub" hits inside "subway". The domain's rules are tried in order and
// each rule's keywords in order; the first keyword found as a substring decides the action,
// slot and reply, with confidence 0.94f. Matching is by canonical equivalence: a precomposed and
// a decomposed accented letter match each other, but a hit followed by a combining mark (Mn, Mc,
// Me) does not count, so an accented letter never matches its unaccented base, even where
// Unicode has no precomposed form. No hit gives "unknown", an empty slot, the domain's hint line
// and 0.4f. `parseMs` is the steady-clock time of the lowering and the search.
namespace OrvaneVoiceIntentParser {

// Never fails; allocates only the lowered copy and the result; no I/O.
[[nodiscard]] VoiceCommandResolution parse(std::string transcript, VoiceAppDomain domain);

}  // namespace OrvaneVoiceIntentParser
