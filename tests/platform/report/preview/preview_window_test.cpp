// preview placeholder
