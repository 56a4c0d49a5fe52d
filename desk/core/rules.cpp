// Placeholder until the rules library lands.
