SELECT ':NOT' FROM T WHERE A = :"Quoted Name" /* :C */ -- :D
 AND B = ? AND C = :a$_1