// placeholder until the byte stream lands
