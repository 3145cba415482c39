#pragma once

/** Puts the store's services behind the library's store interface (SStoreServices); the program calls it before it starts. */
void InstallStoreServices();
