/*
 * Ties each label of the noise table to its key, average last.
 */
#include "noiserecord.h"

namespace Noise {

const Row rows[5] = {
    { "1. meritev", First },  { "2. meritev", Second }, { "3. meritev", Third },
    { "4. meritev", Fourth }, { "Povprečje", Average },
};

} // namespace Noise
