// form test placeholder
