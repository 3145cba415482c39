#pragma once

#include "store/SShoppingCart.h"

/** The store account of this user: whether it is logged in, and its cart. */
class SAccountMgr
{
public:
    /** The singleton, created on first use. */
    static SAccountMgr* Get();
    /** Deletes the singleton. */
    static void Destroy();

    /** True while the store account is logged in. */
    bool IsLoggedIn() const { return m_bLoggedIn; }
    /** Ends the login. */
    void Logout() { m_bLoggedIn = false; }

    const SShoppingCart& GetShoppingCart() const { return m_Cart; }
    SShoppingCart& GetShoppingCart() { return m_Cart; }

private:
    bool m_bLoggedIn = false;
    SShoppingCart m_Cart;
};
