#pragma once

// The noise sub-record NOISE. The lane's row reader leaves it as its stored INI text; parsed,
// it is a Hash with section NOISE of texts in dB.
namespace Noise {

inline constexpr char Column[] = "NOISE";
inline constexpr char StatusColumn[] = "NOISESTAT";

inline constexpr char Section[] = "NOISE";
inline constexpr char First[] = "NOI1";
inline constexpr char Second[] = "NOI2";
inline constexpr char Third[] = "NOI3";
inline constexpr char Fourth[] = "NOI4";
inline constexpr char Average[] = "NOIAVG"; // as stored, never computed here

struct Row
{
    const char *label;
    const char *key;
};
// The five rows of the noise table, unit "dB".
extern const Row rows[5];
inline constexpr char Unit[] = "dB";

} // namespace Noise
