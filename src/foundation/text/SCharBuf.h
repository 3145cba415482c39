#pragma once
// Copies of C strings that stay valid until released together: the developer test tools
// hand them to callers that do not free them. Used from one thread; not locked.

#include <array>
#include <memory>

class SCharBuf
{
public:
    /** The marker a released slot holds. */
    static constexpr const char* kBadString = "ERROR! ERROR! ERROR!";
    static constexpr int kSlots = 250;

    /** Makes the buffer active. */
    static void Begin();
    /** A copy of text that lives until End; null when inactive, text is null or all slots are used. */
    static const char* Buffer(const char* text);
    /** Frees every copy, marks the used slots with kBadString and makes the buffer inactive. */
    static void End();

    /** The slot's text (a copy, kBadString after End, or null when never used). */
    static const char* Slot(int i);

private:
    static SCharBuf& Instance();

    static std::unique_ptr<SCharBuf> s_pInstance;

    bool m_bActive = false;
    int m_Count = 0;
    std::array<const char*, kSlots> m_Slots{};
    std::array<std::unique_ptr<char[]>, kSlots> m_Copies;
};
