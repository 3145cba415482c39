/*
 * Delivers named notices synchronously to observers inside the program, in the order they were
 * added. AddObserver hands out the token that RemoveObserver later needs.
 */
#include "app/comm/MLocalNotificationCenter.h"

#include <algorithm>

MLocalNotificationCenter& MLocalNotificationCenter::Default()
{
    static MLocalNotificationCenter center;
    return center;
}

int MLocalNotificationCenter::AddObserver(const SString& name, Observer observer)
{
    const int token = m_iNextToken++;
    m_Observers.push_back({token, name, std::move(observer)});
    return token;
}

void MLocalNotificationCenter::RemoveObserver(int token)
{
    // An unknown token matches no entry and leaves the list as it was.
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [token](const Entry& entry) { return entry.token == token; }),
                      m_Observers.end());
}

void MLocalNotificationCenter::Post(const SString& name, const SString& object, const MUserInfo& info)
{
    const Notice notice{name, object, info};
    // An observer may add or remove observers: call a copy of the list.
    const std::vector<Entry> observers = m_Observers;
    // An empty name subscribes to every notice. An observer removed during this loop is still
    // called in this round; one added waits for the next Post.
    for (const Entry& entry : observers)
        if (entry.name.IsEmpty() || entry.name == name)
            entry.observer(notice);
}
