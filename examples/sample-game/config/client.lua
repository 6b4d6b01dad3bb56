-- The tester's settings of the sample game, read by the host at start-up.
--
-- client_num: the code word that lets more than one game window run at once (one without it; the
-- words are the host's build setting HOST_CLIENT_CODE_WORDS). Returning true or a non-zero number
-- from this script keeps the limit at one.
client_num = nil
