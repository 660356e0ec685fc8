-- Where the asset update comes from. The version file is fetched from
--   <base>/<branch>/<platform>/<channel>/flist.bin
-- (the platform is the application's own name, "linux" here), and the files it lists
-- from beside it. The bundle names no server: the game then starts on what it ships.
-- A copy of this file in the writable folder is read first and points the game at a
-- server, for example:
--
--   UpdateServer = {
--       base = "https://updates.example.com",
--       branch = "skyfort",
--       channel = "release",
--   }

UpdateServer = {
    base = nil,
    branch = nil,
    channel = nil,
}
