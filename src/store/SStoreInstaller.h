#pragma once

/** Puts the store's services behind the library's store interface (SStoreServices); core start-up calls it. */
void InstallStoreServices();
