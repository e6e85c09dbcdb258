#pragma once
// Registers this folder's single-instance windows with the forms runtime by name,
// so other folders open them without linking this one.
void registerMailForms();
