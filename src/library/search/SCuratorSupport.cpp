/*
 * Picks the deepest search level in use as the current result, so the third level is tested first.
 */
#include "library/search/SCuratorSupport.h"

const std::list<long>& SCuratorSupport::GetCueSubList()
{
    m_bRestored = false;
    if (m_SecondValue > 0 || !m_ThirdLevelCues.empty() || !m_SearchText.IsEmpty())
        return m_ThirdLevelCues;
    if (m_FirstValue > 0 || !m_SecondLevelCues.empty())
        return m_SecondLevelCues;
    return m_FirstLevelCues;
}
