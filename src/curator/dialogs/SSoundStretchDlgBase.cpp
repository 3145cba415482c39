#include "curator/dialogs/SSoundStretchDlgBase.h"

#include <algorithm>
#include <cmath>

float SSoundStretchDlgBase::GetTempoStretch() const
{
    return std::floor(m_fTempoOriginal * m_Settings.GetTempoRatio() + 0.5f);
}

bool SSoundStretchDlgBase::SetRatioStretch(float r)
{
    // A NaN compares false both ways: it counts as out of range and becomes the lower limit.
    const bool within = r >= kMinRatio && r <= kMaxRatio;
    const float limited = within ? r : (r > kMaxRatio ? kMaxRatio : kMinRatio);
    // Cut in float arithmetic, as the stretched copies' folders are named.
    const float thousandths = limited * 1000.0f;
    m_Settings.SetTempoRatio(static_cast<float>(static_cast<long>(thousandths)) / 1000.0f);
    return within;
}

bool SSoundStretchDlgBase::SetTempoStretch(float bpm)
{
    return SetRatioStretch(m_fTempoOriginal != 0.0f ? bpm / m_fTempoOriginal : 0.0f);
}
