/*
 * Scales captured 16-bit samples in place.
 */
#include "AudioSource.h"

#include <algorithm>

namespace media {

void AudioSource::applyGain(Pcm &pcm, int gain)
{
    gain = std::clamp(gain, 0, 100);
    if (gain == 50)
        return;
    qint16 *s = reinterpret_cast<qint16 *>(pcm.samples.data());
    const int n = int(pcm.samples.size() / 2);
    // Multiplied as int before clipping: 30000 at gain 100 gives 60000, stored as 32767.
    for (int i = 0; i < n; ++i)
        s[i] = qint16(std::clamp(int(s[i]) * gain / 50, -32768, 32767));
}

} // namespace media
